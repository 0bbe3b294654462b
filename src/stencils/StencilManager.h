#pragma once
// The stencils of one picture in order: hands each mask to the canvas,
// decides at every stroke end whether the stencil is done, sends the card
// away, brings the next card and palette in, moves the camera between its
// painting and pulled-back poses, and ends the picture after the last one.

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class AutoPaintMe;
class Final;
class AutoPaintController;
class AutoColorAdder;
class CrazyDiamond;
class PicturePulsation;
class Roller;

class StencilManager : public Component {
 public:
  // A stencil is done when fewer open pixels than this are still white.
  static constexpr int kDoneBelow = 10;

  std::vector<Ref<Object>> AllStencil;
  std::vector<TexturePtr> St;
  std::vector<Ref<Object>> Palitra;
  std::vector<int> StSpace;
  std::vector<Vec3> StStartPos;
  std::vector<Vec3> StStartRot;
  int actualStencil = 0;
  float Timer = 0;
  Ref<Object> ProtectCollision;
  Ref<AutoPaintMe> APM;
  float MovingSpeed = 1;
  Ref<Final> Finita;
  Ref<AudioSource> ASPaper;
  int CP = 0;
  Ref<AutoPaintController> APC;
  Ref<AutoColorAdder> ACA;
  Ref<Object> Cam;
  Ref<Object> DrawPos;
  Ref<Object> StartPos;
  Ref<Object> ZoomPos;
  Ref<CrazyDiamond> CD;
  Ref<PicturePulsation> PP;
  Ref<Roller> rlr;
  Ref<Object> CamBlock;

  // Called once when play begins: counts every mask, hands the first over.
  void onStart() override;
  // Card, camera and end-of-picture motion.
  void onUpdate() override;

  // Called by the canvas at every stroke end with its count of open white pixels.
  void CheckSpace(int ColoredSpace);

  // For the scene loader: the picture, blank sheet, overlay and masks must
  // share one size, and masks need alpha.
  static void checkTextures(const StencilManager& sm, std::vector<std::string>& problems);

 private:
  void handMask();
  void cameraStep(int a, Object& target, float dt);
};

}  // namespace pindora
