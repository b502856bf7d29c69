// The UI's classes for scene files.
//
//   Canvas        referenceWidth, referenceHeight, matchWidthOrHeight,
//                 scaleWithScreen, sortOrder, backButton, defaultButton
//   UiRect        anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta
//   SafeArea      (no fields) lays the UiRect beside it out clear of the ad banners
//   Image         color, takesPointer, sprite, type (Simple|Filled),
//                 fillMethod (Horizontal|Vertical|Radial), fillOrigin,
//                 fillClockwise, fillAmount, cornerRadius, gradientColor, shadow
//   Label         color, takesPointer, text, fontSize, bold, alignment
//                 (UpperLeft … LowerRight), wrap, bestFit, bestFitMin,
//                 lineSpacing, shadow, shadowColor
//   Button        interactable, normalColor, hoverColor, pressedColor,
//                 disabledColor, pressScale, targetGraphic, onClick;
//                 method Press
//   Toggle        the same looks, isOn, onValueChanged, onGraphic,
//                 offGraphic, group, onColor, offColor;
//                 methods TurnOn, TurnOff, Flip
//   ToggleGroup   allowSwitchOff
//   Slider        the same looks, minValue, maxValue, value, wholeNumbers,
//                 direction, onValueChanged, trackColor, fillColor, handleColor
//   PointerEvents onPointerDown, onPointerUp
#pragma once

#include "platform/data/class_description.hpp"

namespace ih {

void registerUiClasses(ClassRegistry& registry);

}  // namespace ih
