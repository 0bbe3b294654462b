#include "classic/Pen.h"

#include "canvas/Brush.h"
#include "canvas/PointerPixel.h"
#include "classic/PaintController.h"
#include "classic/PaintMe.h"
#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(Pen) {
  t.field("Eraser", &Pen::Eraser).required();
  t.field("Pencil", &Pen::Pencil).required();
  t.field("Pastel", &Pen::Pastel).required();
  t.field("Marker", &Pen::Marker).required();
  t.field("Roller", &Pen::Roller).required();
  t.field("RollerChild", &Pen::RollerChild).required();
  t.needsTag("Drawing");
  t.needsTag("PaintController");
}

void Pen::onStart() {
  for (Object* o : {Eraser.get(), Pencil.get(), Pastel.get()}) {
    if (o) o->setActive(false);
  }
  if (Object* drawing = scene().findWithTag("Drawing")) PM = drawing->get<PaintMe>();
  if (Object* pc = scene().findWithTag("PaintController")) PC = pc->get<PaintController>();
}

void Pen::onPointerPress() {
  actualBrush =
      PC ? brushCursor(PC->actualBrush, Roller, Pencil, Pastel, Marker, Eraser) : Ref<Object>{};
  if (actualBrush) actualBrush->setActive(true);
  onPointerDrag();
}

void Pen::onPointerDrag() {
  Object* brush = actualBrush.get();
  if (!brush) return;
  Vec3 H;
  // A ray that hits nothing would put the brush on the world origin, in the
  // middle of the picture; it stays where the pointer last was instead.
  if (!pointerHit(scene(), H)) return;
  brush->setPosition(Vec3(H.x, brush->position().y, H.z));
  if (brush == Roller.get()) {
    const bool chosen = PM && PM->DirectionIsChosen;
    brush->setActive(chosen);
    // A mostly vertical stroke lays the drum across it, along world x.
    if (PM && PM->RollerDirection) {
      brush->setEulerAngles(Vec3(H.x * -30, 90, 0));
      if (RollerChild)
        RollerChild->rotateEuler(Vec3(0, 0, (H.x - previousPos.x) * -240), Space::Self);
    } else {
      brush->setEulerAngles(Vec3(H.z * -30, 0, 0));
      if (RollerChild)
        RollerChild->rotateEuler(Vec3(0, 0, (H.z - previousPos.z) * -240), Space::Self);
    }
  } else {
    brush->setEulerAngles(Vec3(H.z * 15 - 15, 0, H.x * 45));
  }
  previousPos = H;
}

void Pen::onPointerRelease() {
  if (actualBrush) actualBrush->setActive(false);
}

}  // namespace pindora
