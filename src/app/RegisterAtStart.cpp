// Linked into the programs that load the game's scenes without a Runner
// (tests, benchmarks, fuzz targets): every component type is known from the
// start.

#include "app/GameComponents.h"

namespace {

[[maybe_unused]] const bool registered = (pindora::registerGameComponents(), true);

}  // namespace
