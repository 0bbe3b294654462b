#pragma once
// The window's icon, drawn in code: a paint palette on a violet tile, with
// the menu's five colours in its wells.

#include <cstdint>
#include <vector>

namespace pindora {

// size x size pixels, RGBA bytes, rows from the top, straight alpha.
std::vector<uint8_t> drawWindowIcon(int size);

}  // namespace pindora
