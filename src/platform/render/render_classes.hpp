// Scene-file descriptions of the renderer's components.
//
//   MeshRenderer  shape (Box|Cylinder|Sphere|Capsule|Plane|Wedge), size, segments,
//                 castShadows, material {color, texture, mainTextureOffset,
//                 tiling, emission, unlit}, materialFrom (another MeshRenderer
//                 whose material this one draws with)
//   Camera        fieldOfView, nearClip, farClip, depth,
//                 clearFlags (Sky|SolidColor|DepthOnly|Nothing), backgroundColor,
//                 viewportOrigin, viewportSize
//   SunLight      color, intensity, shadows, shadowDistance, shadowStrength
//   Environment   skyTop, skyHorizon, ground, ambient, fill, horizon, hillColor, treelineColor,
//                 fog, fogColor, fogStart, fogEnd
//   PointLight    color, range, intensity, glowSize
//   Animator      clips (see animator.hpp), bools {"Open": true, ...}
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "platform/data/class_description.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/components.hpp"

namespace ih {

void registerRenderClasses(ClassRegistry& registry);

namespace detail {
bool readAnimatorBools(Animator& a, const nlohmann::json& j, std::string& err);
}

template <class D>
void MeshRenderer::describe(D& d) {
  d.field("shape", &MeshRenderer::shape,
          {{"Box", 0}, {"Cylinder", 1}, {"Sphere", 2}, {"Capsule", 3}, {"Plane", 4}, {"Wedge", 5}});
  d.field("size", &MeshRenderer::size);
  d.field("segments", &MeshRenderer::segments);
  d.field("castShadows", &MeshRenderer::castShadows);
  d.field("materialFrom", &MeshRenderer::materialFrom);
  d.custom("material", [](MeshRenderer& m, const nlohmann::json& j, ReferenceResolver&, std::string& err) {
    return readMaterial(j, m.material, err);
  }, false, "material {color, texture, mainTextureOffset, tiling, emission, unlit}");
}

template <class D>
void Camera::describe(D& d) {
  d.field("fieldOfView", &Camera::fieldOfView);
  d.field("nearClip", &Camera::nearClip);
  d.field("farClip", &Camera::farClip);
  d.field("depth", &Camera::depth);
  d.field("clearFlags", &Camera::clearFlags, {{"Sky", 0}, {"SolidColor", 1}, {"DepthOnly", 2}, {"Nothing", 3}});
  d.field("backgroundColor", &Camera::backgroundColor);
  d.field("viewportOrigin", &Camera::viewportOrigin);
  d.field("viewportSize", &Camera::viewportSize);
}

template <class D>
void SunLight::describe(D& d) {
  d.field("color", &SunLight::color);
  d.field("intensity", &SunLight::intensity);
  d.field("shadows", &SunLight::shadows);
  d.field("shadowDistance", &SunLight::shadowDistance);
  d.field("shadowStrength", &SunLight::shadowStrength);
}

template <class D>
void Environment::describe(D& d) {
  d.field("skyTop", &Environment::skyTop);
  d.field("skyHorizon", &Environment::skyHorizon);
  d.field("ground", &Environment::ground);
  d.field("ambient", &Environment::ambient);
  d.field("fill", &Environment::fill);
  d.field("horizon", &Environment::horizon);
  d.field("hillColor", &Environment::hillColor);
  d.field("treelineColor", &Environment::treelineColor);
  d.field("fog", &Environment::fog);
  d.field("fogColor", &Environment::fogColor);
  d.field("fogStart", &Environment::fogStart);
  d.field("fogEnd", &Environment::fogEnd);
}

template <class D>
void PointLight::describe(D& d) {
  d.field("color", &PointLight::color);
  d.field("range", &PointLight::range);
  d.field("intensity", &PointLight::intensity);
  d.field("glowSize", &PointLight::glowSize);
}

template <class D>
void Animator::describe(D& d) {
  d.custom("clips", [](Animator& a, const nlohmann::json& j, ReferenceResolver&, std::string& err) {
    return Animator::readClips(j, a.clips, err);
  }, false, "array of clips {name, when, loop, tracks: [{target, position/rotation/scale: [[t, x, y, z], ...]}]}");
  d.custom("bools", [](Animator& a, const nlohmann::json& j, ReferenceResolver&, std::string& err) {
    return detail::readAnimatorBools(a, j, err);
  }, false, "object of name: bool");
}

}  // namespace ih
