#pragma once
// Whitens the sheet that its object's sprite shows, when created: a sheet
// painted in an earlier play starts white again, its transparent surround
// stays transparent.

#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class Bleach : public Component {
 public:
  // Called once when the object is first active.
  void onCreate() override;

  // Every pixel more opaque than half becomes opaque white; the rest keep
  // their colour. Uploads the texture.
  static void whiten(Texture& sheet);
};

}  // namespace pindora
