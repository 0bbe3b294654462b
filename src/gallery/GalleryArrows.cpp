/*
 * Compares the composition count with one in each frame and gives both step buttons the same
 * answer, so they show and hide together.
 */
#include "gallery/GalleryArrows.h"

#include "gallery/Gallery.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(GalleryArrows) {
  t.field("Gllry", &GalleryArrows::Gllry).required();
  t.field("PreviousButton", &GalleryArrows::PreviousButton).required();
  t.field("NextButton", &GalleryArrows::NextButton).required();
}

void GalleryArrows::onUpdate() {
  const bool steps = Gllry->compositionCount() > 1;
  PreviousButton->setActive(steps);
  NextButton->setActive(steps);
}

}  // namespace pindora
