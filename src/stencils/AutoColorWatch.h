#pragma once
// Shows the single colour of the line brushes on a mesh.

#include "platform/render.h"
#include "platform/scene.h"

namespace pindora {

class AutoPaintController;

class AutoColorWatch : public Component {
 public:
  Ref<AutoPaintController> APC;
  Ref<MeshRenderer> rend;

  // Called once before the first frame.
  void onStart() override;
  // Called every fixed step: follows the current colour.
  void onFixedUpdate() override;
};

}  // namespace pindora
