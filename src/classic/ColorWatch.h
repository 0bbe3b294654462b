#pragma once
// A mesh that shows the current colour of the line brushes.

#include "platform/render.h"
#include "platform/scene.h"

namespace pindora {

class PaintController;

class ColorWatch : public Component {
 public:
  Ref<PaintController> PC;
  Ref<MeshRenderer> rend;

  // Called once before the first frame: gives the mesh a material of its own.
  void onStart() override;
  void onFixedUpdate() override;
};

}  // namespace pindora
