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

// The cursor object that shows brush b, among a mode's own; an unknown value
// shows none.
template <class Cursor>
Cursor brushCursor(Brush b, const Cursor& roller, const Cursor& pencil, const Cursor& pastel,
                   const Cursor& marker, const Cursor& eraser) {
  switch (b) {
    case Brush::Roller:
      return roller;
    case Brush::Pencil:
      return pencil;
    case Brush::Pastel:
      return pastel;
    case Brush::Marker:
      return marker;
    case Brush::Eraser:
      return eraser;
  }
  return Cursor{};
}

}  // namespace pindora
