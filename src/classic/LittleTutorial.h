#pragma once
// The first use of the classic mode: an arrow to the tools, then one to the
// first card, and the save button once that card has been played. Done once,
// remembered in the store as "Tutorial" = 1.

#include "platform/scene.h"

namespace pindora {

class PaintController;
class Stencil;

class LittleTutorial : public Component {
 public:
  Ref<Object> Arrow1;
  Ref<Object> Arrow2;
  Ref<Object> ButtonSave;

 private:
  int tut = 0;
  Ref<PaintController> PC;
  Ref<Stencil> St;

 public:
  // Called once before the first frame: goes for good after the first time.
  void onStart() override;
  void onFixedUpdate() override;

  int step() const { return tut; }

 private:
  void findWatched();
};

}  // namespace pindora
