#pragma once
// Confetti over the end screen: coloured pieces of the interface that fall
// and sway from the top of the screen while the object is shown.

#include <vector>

#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class Confetti : public Component {
 public:
  int Count = 70;
  Vec2 PieceSize{14, 22};  // reference pixels
  float FallSpeed = 240;   // reference pixels per second
  float Sway = 40;         // reference pixels
  // Pieces that fall off the bottom start again at the top for this long.
  float Duration = 6;
  std::vector<Colour> Colours{{0.95f, 0.26f, 0.32f, 1},
                              {0.99f, 0.75f, 0.18f, 1},
                              {0.22f, 0.68f, 0.96f, 1},
                              {0.36f, 0.82f, 0.42f, 1},
                              {0.73f, 0.42f, 0.93f, 1}};

  // Called each time it is shown: a new fall from above the screen.
  void onEnable() override;
  void onUpdate() override;

 private:
  struct Piece {
    Ref<Object> object;
    float x = 0;
    float y = 0;
    float speed = 0;
    float phase = 0;
  };
  std::vector<Piece> pieces_;
  float elapsed_ = 0;
};

}  // namespace pindora
