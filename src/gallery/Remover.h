#pragma once
// The gallery's remove button: the first press asks, the second removes the
// composition in view.

#include "platform/scene.h"

namespace pindora {

class Gallery;

class Remover : public Component {
 public:
  // The button's normal look and the look that asks for a second press.
  Ref<Object> Pic0;
  Ref<Object> Pic1;

 private:
  int Phase = 0;

 public:
  Ref<Gallery> Gllry;

  // Called each time the button comes back: it asks afresh.
  void onEnable() override;

  void Pressed();
};

}  // namespace pindora
