// Graphics: the widgets that draw something — pictures and text.
//
// Contract:
// - A graphic draws (and, with takesPointer, stops presses from reaching what
//   lies under it) only while it is enabled and its object is active in the
//   hierarchy under a canvas.
// - crossFadeAlpha tweens the alpha of `color` from its current value to the
//   target over the given seconds (scaled time, or unscaled when asked);
//   the UiSystem advances it once per frame, counting the frame in which it
//   was started. Setting the alpha (setAlpha) or starting another fade ends
//   the current one. A zero duration sets the alpha at once.
// - Image fill: with type Filled, only the fillAmount share of the picture is
//   drawn — from the left (fillOrigin 0) or right (1) for Horizontal, from
//   the bottom (0) or top (1) for Vertical, and for Radial an arc from the
//   top (0), right (1), bottom (2) or left (3), clockwise unless told not to.
//   fillAmount always stays within 0..1.
#pragma once

#include <string>

#include "platform/core/behaviour.hpp"
#include "platform/core/math.hpp"
#include "platform/data/class_description.hpp"

namespace ih {

class UiGraphic : public Behaviour {
 public:
  Color color = Color::white();
  // Whether presses landing on this graphic stop here.
  bool takesPointer = true;

  void crossFadeAlpha(float alpha, float seconds, bool ignoreTimeScale);
  void setAlpha(float alpha);
  float alpha() const { return color.a; }
  bool fading() const { return fade_.active; }
  // Advances a running fade; called by the UiSystem.
  void advanceFade(float scaledSeconds, float unscaledSeconds);

  template <class D>
  static void describe(D& d) {
    d.field("color", &UiGraphic::color);
    d.field("takesPointer", &UiGraphic::takesPointer);
  }

 private:
  struct Fade {
    bool active = false;
    bool unscaled = false;
    float from = 0, to = 0, duration = 0, elapsed = 0;
  } fade_;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial };

// A picture: a built-in shape drawn from primitives (see pictures.hpp for the
// names), or "tex:NAME" for a generated texture the renderer provides.
class Image : public UiGraphic {
 public:
  IH_COMPONENT(Image)
  std::string sprite;  // "" is a plain rectangle
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Corner radius of "rounded" and "panel", in canvas units.
  float cornerRadius = 24;
  // Second colour of "gradient" and "panel" (bottom edge), multiplied by color.
  Color gradientColor{0.82f, 0.86f, 0.92f, 1};
  // A soft drop shadow under the picture.
  bool shadow = false;

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f) { fillAmount_ = clamp01(f); }

  template <class D>
  static void describe(D& d);

 private:
  float fillAmount_ = 1;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// Text inside the widget's rectangle.
class Label : public UiGraphic {
 public:
  IH_COMPONENT(Label)
  Label() {
    color = Color{0.13f, 0.15f, 0.2f, 1};
    takesPointer = false;
  }
  std::string text;
  float fontSize = 40;  // canvas units
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  // Breaks lines at word boundaries to fit the width; otherwise lines run on.
  bool wrap = true;
  // Shrinks the size (down to bestFitMin) until the text fits the rectangle.
  bool bestFit = false;
  float bestFitMin = 10;
  float lineSpacing = 1;
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.45f};

  template <class D>
  static void describe(D& d);
};

// Scene-file fields. fillAmount is clamped like setFillAmount.
template <class D>
void Image::describe(D& d) {
  UiGraphic::describe(d);
  d.field("sprite", &Image::sprite);
  d.field("type", &Image::type, {{"Simple", 0}, {"Filled", 1}});
  d.field("fillMethod", &Image::fillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial", 2}});
  d.field("fillOrigin", &Image::fillOrigin);
  d.field("fillClockwise", &Image::fillClockwise);
  d.field("cornerRadius", &Image::cornerRadius);
  d.field("gradientColor", &Image::gradientColor);
  d.field("shadow", &Image::shadow);
  d.custom("fillAmount", [](Image& img, const nlohmann::json& j, ReferenceResolver&, std::string& err) {
    float f = 0;
    if (!detail::fromJson(j, f)) {
      err = "fillAmount must be a number";
      return false;
    }
    img.setFillAmount(f);
    return true;
  }, false, "float");
}

template <class D>
void Label::describe(D& d) {
  UiGraphic::describe(d);
  d.field("text", &Label::text);
  d.field("fontSize", &Label::fontSize);
  d.field("bold", &Label::bold);
  d.field("alignment", &Label::alignment,
          {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
           {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
  d.field("wrap", &Label::wrap);
  d.field("bestFit", &Label::bestFit);
  d.field("bestFitMin", &Label::bestFitMin);
  d.field("lineSpacing", &Label::lineSpacing);
  d.field("shadow", &Label::shadow);
  d.field("shadowColor", &Label::shadowColor);
}

}  // namespace ih
