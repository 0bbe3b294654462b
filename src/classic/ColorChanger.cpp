/*
 * Keeps the last picked colour in clr and copies it to image; the index form checks its range,
 * then goes through ChangeColor.
 */
#include "classic/ColorChanger.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(ColorChanger) {
  t.field("image", &ColorChanger::image).required();
  t.field("Buttons", &ColorChanger::Buttons);
  // The bound name leads to the index form, not to the method called ChangeColor.
  t.method("ChangeColor", &ColorChanger::ChangeColorAt);
}

void ColorChanger::onStart() {
  clr = Colour::blue();
}

void ColorChanger::ChangeColor(Object& button) {
  auto* picked = button.get<UiImage>();
  if (!picked) return;
  clr = picked->colour;
  if (image) image->colour = clr;
}

void ColorChanger::ChangeColorAt(int index) {
  if (index < 0 || index >= static_cast<int>(Buttons.size()) || !Buttons[index]) return;
  ChangeColor(*Buttons[index]);
}

}  // namespace pindora
