#pragma once
// An interface colour picker: its buttons are images, and a press takes the
// pressed button's colour and tints the picker's image with it.

#include <vector>

#include "platform/scene.h"
#include "platform/texture.h"
#include "platform/ui.h"

namespace pindora {

class ColorChanger : public Component {
 public:
  Colour clr = Colour::blue();
  Ref<UiImage> image;
  // The colour buttons, so a button binds ChangeColor by its index here.
  std::vector<Ref<Object>> Buttons;

  // Called once before the first frame: the picked colour starts blue.
  void onStart() override;

  void ChangeColor(Object& button);
  // ChangeColor of Buttons[index]; an index with no button changes nothing.
  void ChangeColorAt(int index);
};

}  // namespace pindora
