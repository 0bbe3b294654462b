#include "stencils/LockColor.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(LockColor) {
  t.field("LockMaterial", &LockColor::LockMaterial);
  t.method("Lock", &LockColor::Lock);
  t.method("Unlock", &LockColor::Unlock);
}

void LockColor::onStart() {
  MR = object().get<MeshRenderer>();
  if (MR) OriginalMaterial = MR->material;
  // The swatch's own renderer comes first in its hierarchy, its edge mesh second.
  auto all = object().getAllInChildren<MeshRenderer>(true);
  if (all.size() > 1) Edges = all[1];
}

void LockColor::Lock() {
  if (Edges) Edges->setEnabled(false);
  if (MR) MR->material = LockMaterial;
}

void LockColor::Unlock() {
  if (Edges) Edges->setEnabled(true);
  if (MR) MR->material = OriginalMaterial;
}

}  // namespace pindora
