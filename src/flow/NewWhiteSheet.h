#pragma once
// Whitens a sheet texture set in the scene, when created (see Bleach).

#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class NewWhiteSheet : public Component {
 public:
  TexturePtr tex;

  // Called once when the object is first active.
  void onCreate() override;
};

}  // namespace pindora
