/*
 * Turns the canvases of a run into ImGui draw-list geometry. drawCanvases() lays the widgets out,
 * then a Painter walks the nodes parent first and emits each one's pictures, text, switches and
 * sliders. Effects that cover a whole widget, such as dimming, press scaling and rotation, are
 * applied after its children, to everything added since a mark taken at its start. Fonts and the
 * texture source are kept per Runtime and should be set before drawing; without them text uses the
 * draw list's own font and "tex:" sprites become plain rectangles.
 */
#include "platform/ui/draw.hpp"

#include <imgui_internal.h>  // the draw list's own font, when no UI font is loaded

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/draw_edit.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/pictures.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

namespace {

// The run's fonts and picture textures, kept on its Runtime.
struct UiResources {
  UiFonts fonts;
  UiTextureSource textures;
};
UiResources& resources(const Runtime& rt) { return rt.perRun<UiResources>(); }

// The size glyphs are rasterised at: big enough that titles stay sharp,
// small enough that two faces fit a 1024x1024 atlas.
constexpr float kFontPixels = 52;

// Channels are clamped before conversion, so a tint above 1 cannot spill into the next channel:
// 1.2 gives 255, and 0.5 gives 128.
ImU32 toU32(Color c) {
  auto ch = [](float v) { return static_cast<int>(std::lround(clamp01(v) * 255)); };
  return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}
Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color mix(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

bool readable(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

// Length of a character judged from its first byte: 0xC3 gives 2, 0xE2 gives 3. A stray
// continuation byte counts as 1, so a caller stepping by this always moves on.
int utf8Length(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xE) return 3;
  if ((c >> 3) == 0x1E) return 4;
  return 1;
}

// Points into the label's own string, so it is good only while that text is unchanged. The width
// is in pixels at the size used for measuring.
struct TextLine {
  const char* begin;
  const char* end;
  float width;
};

// Splits at newlines and, when wrapWidth is above 0, also at word boundaries. The font's FontSize
// must not be 0, as it divides the requested size; text() checks that before calling.
void breakLines(ImFont& font, float size, const std::string& text, float wrapWidth, std::vector<TextLine>& out) {
  out.clear();
  const char* p = text.data();
  const char* end = p + text.size();
  float scale = size / font.FontSize;
  auto push = [&](const char* b, const char* e) {
    while (e > b && (e[-1] == ' ' || e[-1] == '\r')) --e;
    // Measured after trailing spaces are trimmed, so they do not push centred or right-aligned
    // lines off their place.
    out.push_back({b, e, font.CalcTextSizeA(size, FLT_MAX, 0, b, e).x});
  };
  while (true) {
    const char* nl = std::find(p, end, '\n');
    if (wrapWidth <= 0) {
      push(p, nl);
    } else {
      const char* s = p;
      do {
        const char* e = font.CalcWordWrapPositionA(scale, s, nl, wrapWidth);
        // In a box narrower than one glyph the wrap position may not advance. Taking one whole
        // character then keeps the loop moving without cutting a UTF-8 sequence in two.
        if (e <= s) e = std::min(nl, s + utf8Length(static_cast<unsigned char>(*s)));
        push(s, e);
        s = e;
        while (s < nl && *s == ' ') ++s;
      } while (s < nl);
      if (p == nl) push(p, nl);
    }
    if (nl == end) break;
    p = nl + 1;
  }
}

// Lives for a single drawCanvases() call. The tint and button state describe the nearest enabled
// widget at or above the node being drawn; node() saves them on entry and puts them back on exit.
class Painter {
 public:
  Painter(ImDrawList& dl, const UiLayout& layout, const UiResources& res)
      : dl_(dl), layout_(layout), res_(res), height_(static_cast<float>(layout.screenHeight)) {}

  // Steps from sibling to sibling, because node() draws its own descendants. If node 1 has
  // subtreeEnd 3, range(1, 4) visits 1 and 3, and node 2 is drawn inside 1.
  void range(int begin, int end) {
    for (int i = begin; i < end; i = layout_.nodes[static_cast<size_t>(i)].subtreeEnd) node(i);
  }

 private:
  // Layout y grows upwards and ImGui's grows downwards. On a 1080 high screen a rect with y 100
  // and height 50 has its top at 930 and its bottom at 980.
  ImVec2 topLeft(const ScreenRect& r) const { return {r.x, height_ - (r.y + r.height)}; }
  ImVec2 bottomRight(const ScreenRect& r) const { return {r.x + r.width, height_ - r.y}; }

  void node(int i) {
    const UiNode& n = layout_.nodes[static_cast<size_t>(i)];
    SceneObject& o = *n.object;
    // Taken before anything is drawn, so the effects at the end reach this node's graphics and all
    // its children.
    ui::DrawMark mark = ui::DrawMark::of(dl_);

    // A disabled widget counts as none: the node then keeps the look state of the widget above it.
    UiWidget* widget = o.get<UiWidget>();
    if (widget && !widget->enabled()) widget = nullptr;
    const UiGraphic* savedTarget = tintTarget_;
    Color savedTint = tint_;
    bool savedButton = buttonLook_, savedPressed = pressed_;
    if (widget) {
      // The tinted graphic may sit on a child node, which is why this state stays set while the
      // children are drawn.
      tintTarget_ = widget->targetGraphic.get() ? widget->targetGraphic.get() : o.get<UiGraphic>();
      tint_ = widget->currentTint();
      buttonLook_ = dynamic_cast<Button*>(widget) != nullptr;
      pressed_ = widget->pressed() && widget->interactable;
    }

    // Components draw in the order they are attached, all of them beneath the node's children.
    for (auto& c : o.components()) {
      if (auto* img = dynamic_cast<Image*>(c.get())) {
        if (img->enabled()) image(*img, n);
      } else if (auto* label = dynamic_cast<Label*>(c.get())) {
        if (label->enabled()) text(*label, n);
      } else if (auto* t = dynamic_cast<Toggle*>(c.get())) {
        // The built-in switch appears only when the toggle has neither graphic of its own.
        if (t->enabled() && !t->onGraphic && !t->offGraphic) toggleSwitch(*t, n);
      } else if (auto* s = dynamic_cast<Slider*>(c.get())) {
        if (s->enabled()) slider(*s, n);
      }
    }
    range(i + 1, n.subtreeEnd);

    ImVec2 a = topLeft(n.rect), b = bottomRight(n.rect);
    // Done after the children, so a label inside a disabled button fades with it.
    if (widget && !widget->interactable) ui::multiplyAlphaSince(dl_, mark, 0.7f);
    if (widget && widget->pressed() && widget->interactable)
      ui::scaleSince(dl_, mark, {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}, widget->pressScale);
    // Hold-to-act controls (pedals, steer buttons, the wheel) show their press too.
    if (!widget)
      if (auto* held = o.get<UiPressable>(); held && held->enabled() && held->pressed())
        ui::scaleSince(dl_, mark, {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}, 0.9f);
    if (n.parent >= 0) {
      float z = o.transform().localEulerAngles().z;
      // Brings the angle to the short way round, so 350 becomes -10 and a tiny negative turn
      // passes the near-zero test below.
      if (z > 180) z -= 360;
      if (std::fabs(z) > 0.01f) {
        Vec2 pivot{0.5f, 0.5f};
        if (UiRect* r = o.get<UiRect>()) pivot = r->pivot;
        // The pivot's y counts from the bottom edge, hence the subtraction from b.y. Inner nodes
        // have already been turned by now, so nested rotations add up.
        ui::rotateSince(dl_, mark, {a.x + (b.x - a.x) * pivot.x, b.y - (b.y - a.y) * pivot.y}, z);
      }
    }

    tintTarget_ = savedTarget;
    tint_ = savedTint;
    buttonLook_ = savedButton;
    pressed_ = savedPressed;
  }

  // Only the widget's target graphic takes its state colour; other graphics are multiplied by
  // white, which leaves them as they are.
  Color tintFor(const UiGraphic& g) const { return &g == tintTarget_ ? tint_ : Color::white(); }

  void image(const Image& img, const UiNode& n) {
    Color c = mul(img.color, tintFor(img));
    // Alpha this low is about where 8-bit rounding reaches 0 (0.5 / 255 is 0.00196), so there is
    // nothing to see.
    if (c.a <= 0.002f) return;
    bool filled = img.type == ImageType::Filled;
    float fill = img.fillAmount();
    if (filled && fill <= 0) return;
    ImVec2 a = topLeft(n.rect), b = bottomRight(n.rect);
    const std::string& sprite = img.sprite;
    bool roundish = sprite == "rounded" || sprite == "pill" || sprite == "panel";
    bool button = buttonLook_ && &img == tintTarget_;
    // A pill's radius is half its shorter side, 30 for 200 by 60 pixels. Other radii are in canvas
    // units and need the node's scale.
    float radius = sprite == "pill" ? std::min(b.x - a.x, b.y - a.y) * 0.5f : img.cornerRadius * n.scale;

    if (!filled && (img.shadow || sprite == "panel" || (button && roundish)))
      ui::drawSoftShadow(dl_, a, b, roundish ? radius : 0, c.a * (button && pressed_ ? 0.45f : 1.0f));

    ImU32 col = toU32(c);
    ui::DrawMark m = ui::DrawMark::of(dl_);
    bool pushedTexture = false;
    if (sprite.rfind("tex:", 0) == 0) {
      ImTextureID id = res_.textures ? res_.textures(std::string_view(sprite).substr(4)) : nullptr;
      if (id) {
        dl_.PushTextureID(id);
        pushedTexture = true;
        // Marked again after the texture change, so that the clipping below starts exactly at the
        // image. The texture stays pushed until that clipping is done.
        m = ui::DrawMark::of(dl_);
        dl_.AddImageRounded(id, a, b, {0, 0}, {1, 1}, col, std::max(0.0f, radius));
      } else {
        dl_.AddRectFilled(a, b, col);
      }
    } else {
      ui::PictureStyle style;
      style.cornerRadius = radius;
      style.gradientTint = toU32(img.gradientColor);
      ui::drawPicture(dl_, sprite, a, b, col, style);
    }
    if (button && roundish && !pressed_) {
      // A gloss fading down the upper half reads as a raised, pressable surface.
      float mid = a.y + (b.y - a.y) * 0.55f;
      // A mark of its own keeps the gradient off the picture underneath.
      ui::DrawMark g = ui::DrawMark::of(dl_);
      dl_.AddRectFilled({a.x + 1, a.y + 1}, {b.x - 1, mid}, toU32({1, 1, 1, 0.22f * c.a}), std::max(0.0f, radius - 1),
                        ImDrawFlags_RoundCornersTop);
      ui::verticalGradientSince(dl_, g, a.y, mid, IM_COL32(255, 255, 255, 0));
    }
    // An empty fill has already returned and a full one needs no cutting. The mark m predates the
    // gloss, so both the picture and the gloss are clipped.
    if (filled && fill < 1) {
      std::vector<ui::ConvexRegion> regions;
      switch (img.fillMethod) {
        case FillMethod::Horizontal: regions = ui::horizontalFill(a, b, fill, img.fillOrigin == 1); break;
        case FillMethod::Vertical: regions = ui::verticalFill(a, b, fill, img.fillOrigin == 1); break;
        case FillMethod::Radial: regions = ui::radialFill(a, b, fill, img.fillOrigin, img.fillClockwise); break;
      }
      ui::clipSince(dl_, m, regions);
    }
    if (pushedTexture) dl_.PopTextureID();
  }

  // Falls back from bold to regular to the draw list's font. The result can still be null, which
  // text() treats as nothing to draw.
  ImFont* fontFor(bool bold) const {
    if (bold && res_.fonts.bold) return res_.fonts.bold;
    if (res_.fonts.regular) return res_.fonts.regular;
    return dl_._Data ? dl_._Data->Font : nullptr;
  }

  void text(const Label& label, const UiNode& n) {
    if (label.text.empty()) return;
    Color c = mul(label.color, tintFor(label));
    if (c.a <= 0.002f) return;
    ImFont* font = fontFor(label.bold);
    if (!font || font->FontSize <= 0) return;
    ImVec2 a = topLeft(n.rect), b = bottomRight(n.rect);
    float boxW = b.x - a.x, boxH = b.y - a.y;
    float size = std::max(1.0f, label.fontSize * n.scale);
    float spacing = std::max(0.1f, label.lineSpacing);

    // The spacing counts between lines but not after the last: three lines at size 20 and spacing
    // 1.2 take 20 * 1.2 * 2 + 20 = 68 pixels.
    auto blockHeight = [&](float sz) {
      return lines_.empty() ? 0.0f : sz * spacing * static_cast<float>(lines_.size() - 1) + sz;
    };
    // Breaks the text at the trial size into lines_, which blockHeight() then reads, so each trial
    // overwrites the one before. Half a pixel of overflow is tolerated.
    auto fits = [&](float sz) {
      breakLines(*font, sz, label.text, label.wrap ? boxW : 0, lines_);
      float widest = 0;
      for (auto& l : lines_) widest = std::max(widest, l.width);
      return widest <= boxW + 0.5f && blockHeight(sz) <= boxH + 0.5f;
    };
    if (label.bestFit && !fits(size)) {
      float lo = std::max(1.0f, label.bestFitMin * n.scale), hi = size;
      // Halves the gap between a size taken to fit and one that does not: from 10 and 40 it tries
      // 25, then 32.5 if 25 fits. The lower bound itself is not tested, so text may still overflow
      // at the minimum size.
      for (int k = 0; k < 10 && hi - lo > 0.5f; ++k) {
        float mid = (lo + hi) * 0.5f;
        (fits(mid) ? lo : hi) = mid;
      }
      size = lo;
    }
    // Broken again because the last trial may have been at a size that was turned down.
    breakLines(*font, size, label.text, label.wrap ? boxW : 0, lines_);

    int align = static_cast<int>(label.alignment);
    // Alignments are numbered row by row, three to a row: 5 gives column 2 (right) and row 1
    // (middle).
    int column = align % 3, row = align / 3;
    float total = blockHeight(size);
    float y = a.y + (row == 0 ? 0 : row == 1 ? (boxH - total) * 0.5f : boxH - total);
    ImU32 col = toU32(c);
    // The shadow's alpha follows the text's, so both fade together.
    ImU32 shadow = toU32({label.shadowColor.r, label.shadowColor.g, label.shadowColor.b, label.shadowColor.a * c.a});
    float off = std::max(1.0f, size * 0.05f);
    for (const TextLine& l : lines_) {
      float x = a.x + (column == 0 ? 0 : column == 1 ? (boxW - l.width) * 0.5f : boxW - l.width);
      // Whole pixels keep glyphs sharp. Only the drawn position is rounded, while y keeps its
      // fraction, so rounding errors do not build up over many lines.
      ImVec2 pos{std::floor(x), std::floor(y)};
      if (label.shadow) dl_.AddText(font, size, {pos.x + off, pos.y + off}, shadow, l.begin, l.end);
      dl_.AddText(font, size, pos, col, l.begin, l.end);
      y += size * spacing;
    }
  }

  void toggleSwitch(const Toggle& t, const UiNode& n) {
    ImVec2 a = topLeft(n.rect), b = bottomRight(n.rect);
    float w = b.x - a.x, h = b.y - a.y;
    // The largest 1.8 to 1 switch that fits, centred in the rect: a box 90 wide and 100 high gives
    // one 90 by 50.
    float th = std::min(h, w / 1.8f), tw = th * 1.8f;
    ImVec2 ta{a.x + (w - tw) * 0.5f, a.y + (h - th) * 0.5f}, tb{ta.x + tw, ta.y + th};
    Color tint = t.currentTint();
    float k = t.knobPosition();
    ui::drawSoftShadow(dl_, ta, tb, th * 0.5f, 0.5f * tint.a);
    dl_.AddRectFilled(ta, tb, toU32(mul(mix(t.offColor, t.onColor, k), tint)), th * 0.5f);
    float r = th * 0.4f;
    // The knob's centre stays half the switch's height from either end: at 90 by 50 it travels
    // from 25 to 65 as k goes from 0 to 1.
    ImVec2 c{ta.x + th * 0.5f + (tw - th) * k, (ta.y + tb.y) * 0.5f};
    dl_.AddCircleFilled({c.x, c.y + r * 0.12f}, r, toU32({0, 0, 0, 0.18f * tint.a}));
    dl_.AddCircleFilled(c, r, toU32(mul(Color::white(), tint)));
  }

  void slider(const Slider& s, const UiNode& n) {
    ImVec2 a = topLeft(n.rect), b = bottomRight(n.rect);
    Color tint = s.currentTint();
    bool vertical = s.direction == SliderDirection::BottomToTop || s.direction == SliderDirection::TopToBottom;
    bool reversed = s.direction == SliderDirection::RightToLeft || s.direction == SliderDirection::BottomToTop;
    float t = s.normalizedValue();
    float len = vertical ? b.y - a.y : b.x - a.x, thick = vertical ? b.x - a.x : b.y - a.y;
    // The knob's radius is also the margin at both ends, so the knob stays inside the rect. With
    // length 200 and thickness 40, r is 18, and a value of 0.25 puts the knob at 59, or at 141
    // when reversed.
    float r = thick * 0.45f, track = thick * 0.3f;
    // Screen y grows downwards, so bottom-to-top runs against it.
    float along = reversed ? len - r - (len - 2 * r) * t : r + (len - 2 * r) * t;
    // ta and tb are the corners of the track, fa and fb those of the filled part. The fill joins
    // the knob to the end where the value is lowest, which is the right or bottom end when
    // reversed.
    ImVec2 ta, tb, fa, fb, knob;
    if (vertical) {
      float cx = (a.x + b.x) * 0.5f;
      ta = {cx - track / 2, a.y + r};
      tb = {cx + track / 2, b.y - r};
      knob = {cx, a.y + along};
      fa = reversed ? ImVec2{ta.x, knob.y} : ta;
      fb = reversed ? tb : ImVec2{tb.x, knob.y};
    } else {
      float cy = (a.y + b.y) * 0.5f;
      ta = {a.x + r, cy - track / 2};
      tb = {b.x - r, cy + track / 2};
      knob = {a.x + along, cy};
      fa = reversed ? ImVec2{knob.x, ta.y} : ta;
      fb = reversed ? tb : ImVec2{knob.x, tb.y};
    }
    dl_.AddRectFilled(ta, tb, toU32(mul(s.trackColor, tint)), track * 0.5f);
    dl_.AddRectFilled(fa, fb, toU32(mul(s.fillColor, tint)), track * 0.5f);
    dl_.AddCircleFilled({knob.x, knob.y + r * 0.12f}, r, toU32({0, 0, 0, 0.2f * tint.a}));
    dl_.AddCircleFilled(knob, r, toU32(mul(s.handleColor, tint)));
    dl_.AddCircle(knob, r, toU32(mul(s.fillColor, tint)), 0, std::max(1.0f, r * 0.12f));
  }

  ImDrawList& dl_;
  const UiLayout& layout_;
  const UiResources& res_;
  float height_;
  const UiGraphic* tintTarget_ = nullptr;
  Color tint_ = Color::white();
  bool buttonLook_ = false;
  bool pressed_ = false;
  // Scratch space reused between labels; its pointers mean nothing once text() has returned.
  std::vector<TextLine> lines_;
};

}  // namespace

const UiFonts& uiFonts(const Runtime& rt) { return resources(rt).fonts; }
// The fonts belong to their atlas, so these pointers must be cleared or replaced before it is
// destroyed if the run goes on drawing.
void clearUiFonts(const Runtime& rt) { resources(rt).fonts = {}; }
void setUiTextureSource(const Runtime& rt, UiTextureSource source) { resources(rt).textures = std::move(source); }

void loadUiFonts(const Runtime& rt, ImFontAtlas& atlas, const std::string& fontDir) {
  useUiFonts(rt, addUiFonts(atlas, fontDir));
}

void useUiFonts(const Runtime& rt, const UiFonts& fonts) { resources(rt).fonts = fonts; }

// ImGui keeps the pointer to the glyph ranges until the atlas is built, so that table has to be
// static. It holds inclusive first and last pairs, ended by 0.
UiFonts addUiFonts(ImFontAtlas& atlas, const std::string& fontDir) {
  // Latin, plus the dashes, quotes, bullet, ellipsis, euro and arrows menus use.
  static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x2018, 0x201D, 0x2022, 0x2022, 0x2026,
                                    0x2026, 0x20AC, 0x20AC, 0x2190, 0x2193, 0};
  if (atlas.Fonts.empty()) atlas.AddFontDefault();  // ImGui's own windows keep the small default
  auto load = [&](const char* file) -> ImFont* {
    std::string path = fontDir + "/" + file;
    // Tested first because ImGui asserts on a font file it cannot open; a null here leads to the
    // fallbacks below.
    if (!readable(path)) return nullptr;
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    return atlas.AddFontFromFileTTF(path.c_str(), kFontPixels, &cfg, kRanges);
  };
  UiFonts fonts;
  fonts.regular = load("DejaVuSans.ttf");
  fonts.bold = load("DejaVuSans-Bold.ttf");
  // Set before the fallback fills in regular, or it would be true in every case.
  fonts.fromSystem = fonts.regular != nullptr;
  if (!fonts.regular) {
    ImFontConfig cfg;
    cfg.SizePixels = 26;
    fonts.regular = atlas.AddFontDefault(&cfg);
  }
  // Without a bold file bold text uses the regular face, so both pointers can be used after this.
  if (!fonts.bold) fonts.bold = fonts.regular;
  return fonts;
}

void drawCanvases(Runtime& rt, ImDrawList& dl, int width, int height) {
  if (width <= 0 || height <= 0) return;
  UiLayout layout;
  layoutCanvases(rt, width, height, layout);
  dl.PushClipRect({0, 0}, {static_cast<float>(width), static_cast<float>(height)}, true);
  // Starting at node 0 and stepping over subtrees visits each root in layout order, so later
  // canvases cover earlier ones.
  Painter(dl, layout, resources(rt)).range(0, static_cast<int>(layout.nodes.size()));
  dl.PopClipRect();
}

}  // namespace ih
