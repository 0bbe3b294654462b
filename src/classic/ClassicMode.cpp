/*
 * Switches two lists of objects, turning off all of Hide before anything in Show comes on and
 * skipping empty references.
 */
#include "classic/ClassicMode.h"

#include "platform/registry.h"

namespace pindora {

PINDORA_COMPONENT(ClassicMode) {
  t.single();
  t.field("Hide", &ClassicMode::Hide);
  t.field("Show", &ClassicMode::Show);
  t.method("Open", &ClassicMode::Open);
}

void ClassicMode::Open() {
  for (const Ref<Object>& o : Hide) {
    if (o) o->setActive(false);
  }
  for (const Ref<Object>& o : Show) {
    if (o) o->setActive(true);
  }
}

}  // namespace pindora
