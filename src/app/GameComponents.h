#pragma once
// Every component type of the game, registered by its folders in layer order.

namespace pindora {

// Makes every game component known to scene files; later calls do nothing.
void registerGameComponents();

}  // namespace pindora
