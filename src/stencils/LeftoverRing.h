#pragma once
// Rings that pulse around the last white spots of the open area, so that a
// child who has stopped, sure the picture is done, sees where paint is still
// missing. They appear after a while without input, only once little is
// left, and go at the next press.

#include <vector>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class AutoPaintMe;

class LeftoverRing : public Component {
 public:
  // The canvas whose open, still white pixels are looked for.
  Ref<AutoPaintMe> APM;
  // Seconds without a press before the rings show.
  float IdleSeconds = 4;
  // The rings show only while less than this share of the open area is white.
  float MaxShare = 0.02f;
  float PulseSpeed = 1.2f;  // pulses per second
  int Thickness = 4;        // pixels of the picture
  int Margin = 8;           // pixels between a spot and its ring
  int MaxRings = 12;        // the largest spots get one each

  // A spot of white pixels and the circle drawn round it, in picture pixels.
  struct Spot {
    IVec2 centre{0, 0};
    int radius = 0;  // inner radius of the ring
    int pixels = 0;
  };

  // Called once before the first frame: makes the ring layer, hidden.
  void onStart() override;
  // Counts the idle time, shows and pulses the rings.
  void onUpdate() override;

  bool shown() const { return shown_; }
  const std::vector<Spot>& spots() const { return spots_; }

 private:
  void hide();
  // Finds the spots and draws their rings; false when there is nothing to show.
  bool look();
  int openPixels(const Texture& mask);

  Ref<SpriteRenderer> sr_;
  TexturePtr layer_;
  float idle_ = 0;
  float phase_ = 0;
  bool looked_ = false;  // this idle spell has been looked at
  bool shown_ = false;
  std::vector<Spot> spots_;
  const Texture* countedMask_ = nullptr;
  int open_ = 0;
};

}  // namespace pindora
