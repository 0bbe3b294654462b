#pragma once
// The brushes of the stencil painting mode, by their stored values.

namespace pindora {

enum class Brush { Roller = 0, Pencil = 1, Pastel = 2, Marker = 3, Eraser = 4 };

// Radius in texture pixels of the discs a line brush paints; 0 for the roller.
inline int brushRadius(Brush b) {
  switch (b) {
    case Brush::Pencil:
      return 3;
    case Brush::Pastel:
      return 10;
    case Brush::Marker:
      return 25;
    case Brush::Eraser:
      return 15;
    case Brush::Roller:
      break;
  }
  return 0;
}

}  // namespace pindora
