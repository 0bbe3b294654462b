#pragma once
// The overlay that pulses over the still-white pixels of the picture.

#include <memory>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class PicturePulsation : public Component {
 public:
  float Timer = 0;
  float PulsationSpeed = 1;
  bool PulsationIsActive = false;
  Ref<SpriteRenderer> SR;
  TexturePtr Pulse;
  TexturePtr Picture;
  // Left empty: the update works on the texture bytes.
  std::vector<Colour> clrPulse;
  Colour white = Colour::white();

  // Called once when the overlay is first active: hidden, mask taken.
  void onCreate() override;
  // Fades in and out while active.
  void onUpdate() override;

  // Copies the picture's white pixels into the overlay, the rest clear:
  // all of it the first time, then only what was written since.
  void PulseUpdate();
  // Starts pulsing after one silent period.
  void ActivatePulsation();
  void DesactivatePulsation();

 private:
  void setAlpha(float a);
  void copyWhite(const Rect& r);

  // How the picture knows this overlay, for what was written since.
  const Texture::ObserverId watch_ = Texture::newObserver();
  // What the overlay last mirrored; another picture or overlay starts over.
  // Held weakly, so one made where a freed one lived counts as another.
  std::weak_ptr<const Texture> mirroredPicture_, mirroredPulse_;
};

}  // namespace pindora
