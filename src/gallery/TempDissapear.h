#pragma once
// Hides the gallery's interface for a second after each step, so the
// buttons do not stand over a picture that is still gliding into view.

#include "platform/scene.h"

namespace pindora {

class TempDissapear : public Component {
 private:
  float Timer = 0;

 public:
  Ref<Object> Canv;
  Ref<Object> Buttons;
  Ref<Object> Frames;
  Ref<Object> Decor;

  // Called when switched on from off; switching on while on changes nothing,
  // so quick steps do not lengthen the pause.
  void onEnable() override;
  // Brings the button bar back and switches itself off.
  void onUpdate() override;
};

}  // namespace pindora
