#pragma once
// The component types of platform/, made known to scene files by one call.

namespace pindora {

// Registers every component type of this folder; later calls do nothing.
void registerPlatformComponents();

}  // namespace pindora
