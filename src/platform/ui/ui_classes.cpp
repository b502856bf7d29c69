/*
 * Hands each UI component type to the class registry, from canvas and rectangles through graphics
 * and widgets to the object switch, so one call makes the whole set known to it.
 */
#include "platform/ui/ui_classes.hpp"

#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/object_switch.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

void registerUiClasses(ClassRegistry& registry) {
  registry.add<Canvas>();
  registry.add<UiRect>();
  registry.add<SafeArea>();
  registry.add<Image>();
  registry.add<Label>();
  registry.add<Button>();
  registry.add<Toggle>();
  registry.add<ToggleGroup>();
  registry.add<Slider>();
  registry.add<PointerEvents>();
  registry.add<ObjectSwitch>();
}

}  // namespace ih
