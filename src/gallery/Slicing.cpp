#include "gallery/Slicing.h"

#include <algorithm>
#include <cmath>

#include "gallery/Gallery.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(Slicing) {
  t.field("Cam", &Slicing::Cam).required();
  t.field("Gllry", &Slicing::Gllry).required();
}

void Slicing::onCreate() {
  First = true;
  ZeroAngles = Cam->eulerAngles();
  StartRot = Cam->rotation();
}

float Slicing::turnBetween(Quat a, Quat b) {
  if (glm::dot(a, b) > 1.0f - 1e-6f) return 0.0f;
  // The half angle from the relative rotation's sine and cosine: arccos of
  // the dot product loses a thousandth of a degree near small angles.
  const Quat d = glm::conjugate(b) * a;
  const double s = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
  return static_cast<float>(2.0 * std::atan2(s, std::fabs(double(d.w))) * kRad2Deg);
}

void Slicing::onUpdate() {
  const Input& in = scene().input();
  Object& cam = *Cam;
  if (!in.touches.empty()) {
    if (First) {
      StartPoint = ActualPoint = in.touches[0].position.x;
      First = false;
    } else {
      ActualPoint = in.touches[0].position.x;
      Vec3 e = cam.eulerAngles();
      e.y += (StartPoint - ActualPoint) / static_cast<float>(in.screenWidth) * kDegreesPerWidth;
      cam.setEulerAngles(e);
    }
  } else {
    if (!First && turnBetween(cam.rotation(), StartRot) > kStepTurn + kTurnSlack) {
      if (cam.eulerAngles().y < ZeroAngles.y) {
        Gllry->PreviousPicture();
      } else {
        Gllry->NextPicture();
      }
    }
    cam.setRotation(lerp(cam.rotation(), StartRot, 3.0f * scene().deltaTime()));
    First = true;
  }
  StartPoint = ActualPoint;

  // Keys and the wheel step without a turn, one step a frame at most: a
  // flick of the wheel must not hang a dozen pictures in one frame.
  if (in.stepsForward > in.stepsBack) {
    Gllry->NextPicture();
  } else if (in.stepsBack > in.stepsForward) {
    Gllry->PreviousPicture();
  }
}

}  // namespace pindora
