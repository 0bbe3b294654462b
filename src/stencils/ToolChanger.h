#pragma once
// The tool button: each tap moves to the next brush.

#include "platform/scene.h"

namespace pindora {

class AutoPaintController;

class ToolChanger : public Component {
 public:
  Ref<AutoPaintController> APC;

  // Called when the pointer comes up after a press on the button.
  void onPointerPress() override;
  void onPointerRelease() override;

 private:
  // The press came while the palette stood still.
  bool pressTaken_ = false;
};

}  // namespace pindora
