#pragma once
// The gray look of a swatch while the gradient is full without its colour.

#include "platform/assets.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace pindora {

class LockColor : public Component {
 public:
  MaterialPtr LockMaterial;
  MaterialPtr OriginalMaterial;
  Ref<MeshRenderer> Edges;
  Ref<MeshRenderer> MR;

  // Called once before the first frame: remembers the swatch's own look.
  void onStart() override;

  void Lock();
  void Unlock();
};

}  // namespace pindora
