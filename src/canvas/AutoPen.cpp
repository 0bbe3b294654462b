/*
 * Moves and turns the brush object that follows the pointer during a roller stroke. OnDown picks
 * the object and marks the stroke as new, OnDrag shows and places it using the canvas's RSide and
 * actualDir, and the release hides it again.
 */
#include "canvas/AutoPen.h"

#include <algorithm>

#include "canvas/AutoPaintMe.h"
#include "canvas/Brush.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "stencils/AutoPaintController.h"

namespace pindora {

PINDORA_COMPONENT(AutoPen) {
  t.field("Pencil", &AutoPen::Pencil);
  t.field("Pastel", &AutoPen::Pastel);
  t.field("Marker", &AutoPen::Marker);
  t.field("Roller", &AutoPen::Roller);
  t.field("RollerChild", &AutoPen::RollerChild);
  t.field("PC", &AutoPen::PC);
  t.field("TurningDown", &AutoPen::TurningDown);
  t.method("OnDown", &AutoPen::OnDown);
  t.method("OnDrag", &AutoPen::OnDrag);
}

void AutoPen::onStart() {
  if (Pencil) Pencil->setActive(false);
  if (Pastel) Pastel->setActive(false);
  if (Object* drawing = scene().findWithTag("Drawing")) PM = drawing->get<AutoPaintMe>();
}

void AutoPen::onPointerRelease() {
  if (actualBrush) actualBrush->setActive(false);
}

void AutoPen::OnDown() {
  // Play mode has no eraser cursor: the one shown stays.
  if (PC && PC->actualBrush != Brush::Eraser) {
    actualBrush = brushCursor(PC->actualBrush, Roller, Pencil, Pastel, Marker, Ref<Object>{});
  }
  First = true;
}

void AutoPen::OnDrag() {
  // Does nothing until OnDown has picked a brush object.
  Object* brush = actualBrush.get();
  if (!brush) return;
  brush->setActive(true);
  RaycastHit hit;
  Vec3 H(0, 0, 0);
  if (Camera* cam = Camera::main(scene())) {
    if (raycast(scene(), cam->screenPointToRay(scene().input().pointer), hit)) H = hit.point;
  }
  // Follows the pointer in x and z but keeps the brush's own height.
  brush->setPosition(Vec3(H.x, brush->position().y, H.z));
  auto tiltTurningDown = [&] {
    if (!TurningDown) return;
    Vec3 e = TurningDown->eulerAngles();
    TurningDown->setEulerAngles(Vec3(H.z * 30, e.y, e.z));
  };
  if (brush == Roller.get()) {
    const int side = PM ? PM->RSide : 1;
    const Vec2 dir = PM ? PM->actualDir : Vec2(0, 1);
    // The drum turns with the distance travelled, in the sense the roller faces.
    if (RollerChild) {
      // Turns 240 degrees per world unit, so 0.1 units give 24 degrees, with the sign taken from
      // side.
      RollerChild->rotateEuler(Vec3(0, 0, glm::length(H - previousPos) * side * 240.0f),
                               Space::Self);
    }
    // Doubling back flips both side and dir, so the heading holds: -1 with (8, 0) and then 1 with
    // (-7, 0) both face negative x, and the roller backs up without swinging round.
    const Quat facing = lookRotation(Vec3(dir.x * side, 0, dir.y * side), Vec3(0, 1, 0));
    if (First) {
      First = false;
      brush->setRotation(facing);
      tiltTurningDown();
    } else {
      tiltTurningDown();
      // Covers a quarter of the remaining turn at 60 frames a second; the cap stops a long frame
      // from overshooting.
      brush->setRotation(lerp(brush->rotation(), facing, std::min(1.0f, scene().deltaTime() * 15)));
    }
  } else {
    brush->setEulerAngles(Vec3(H.z * 15 - 15, 0, H.x * 45));
  }
  previousPos = H;
}

}  // namespace pindora
