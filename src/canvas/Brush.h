#pragma once
// The brushes of both painting modes, by their stored values.

namespace pindora {

enum class Brush { Roller = 0, Pencil = 1, Pastel = 2, Marker = 3, Eraser = 4 };

// The radius in pixels of a brush's dabs and lines; the eraser paints white.
// The roller paints bands or ribbons instead, and so does an unknown value.
constexpr int brushRadius(Brush b) {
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
