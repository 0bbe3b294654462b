#include "stencils/FinalMoving.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(FinalMoving) {
  t.field("FinalPosOfLevel", &FinalMoving::FinalPosOfLevel).required();
  t.field("FinalPosOfCamera", &FinalMoving::FinalPosOfCamera).required();
  t.field("Cam", &FinalMoving::Cam).required();
  t.field("camStPos", &FinalMoving::camStPos);
  t.field("camStRot", &FinalMoving::camStRot);
}

void FinalMoving::onEnable() {
  // The targets must not follow a parent that moves during the turn.
  FinalPosOfCamera->setParent(nullptr, true);
  FinalPosOfLevel->setParent(nullptr, true);
  camStPos = Cam->position();
  camStRot = Cam->eulerAngles();
  turned_ = 0;
}

void FinalMoving::onUpdate() {
  Object& level = object();
  const float dt = scene().deltaTime();
  const Vec3 angles = level.eulerAngles();
  if (angles.x == kFinalAngle) return;
  const Vec3 finalAngles{kFinalAngle, 0, 0};
  if (glm::distance(angles, finalAngles) < kTurnSpeed * dt) {
    level.setEulerAngles(finalAngles);
    level.setPosition(FinalPosOfLevel->position());
    Cam->setPosition(FinalPosOfCamera->position());
    Cam->setEulerAngles(FinalPosOfCamera->eulerAngles());
    return;
  }
  level.rotateEuler({-kTurnSpeed * dt, 0, 0}, Space::World);
  level.translate(dt * FinalPosOfLevel->position(), Space::World);
  Cam->translate(dt * (FinalPosOfCamera->position() - camStPos), Space::World);
  // Adding shares of the Euler difference about the camera's own axes spins
  // it the long way round whenever the two poses read back in different
  // angle branches (a camera looking straight down reads as (90, 90, 0)):
  // turn along the shortest way instead, in the same one second.
  turned_ += dt;
  Cam->setRotation(slerp(fromEuler(camStRot), FinalPosOfCamera->rotation(), turned_));
}

}  // namespace pindora
