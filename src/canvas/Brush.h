#pragma once
// The brushes of the stencil painting mode, by their stored values.

namespace pindora {

enum class Brush { Roller = 0, Pencil = 1, Pastel = 2, Marker = 3, Eraser = 4 };

}  // namespace pindora
