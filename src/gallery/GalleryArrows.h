#pragma once
// Shows the gallery's step arrows only while there is another picture to
// step to: with one picture on the wall they would do nothing when clicked.

#include "platform/scene.h"

namespace pindora {

class Gallery;

class GalleryArrows : public Component {
 public:
  Ref<Gallery> Gllry;
  Ref<Object> PreviousButton;
  Ref<Object> NextButton;

  // Pictures come and go (loading, removing), so the count is looked at
  // every frame.
  void onUpdate() override;
};

}  // namespace pindora
