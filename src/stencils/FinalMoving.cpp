#include "stencils/FinalMoving.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(FinalMoving) {
  t.field("FinalPosOfLevel", &FinalMoving::FinalPosOfLevel);
  t.field("FinalPosOfCamera", &FinalMoving::FinalPosOfCamera);
  t.field("Cam", &FinalMoving::Cam);
  t.field("camStPos", &FinalMoving::camStPos);
  t.field("camStRot", &FinalMoving::camStRot);
}

void FinalMoving::onEnable() {
  // The targets must not follow a parent that moves during the turn.
  FinalPosOfCamera->setParent(nullptr, true);
  FinalPosOfLevel->setParent(nullptr, true);
  camStPos = Cam->position();
  camStRot = Cam->eulerAngles();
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
  Cam->rotateEuler(dt * (FinalPosOfCamera->eulerAngles() - camStRot), Space::Self);
}

}  // namespace pindora
