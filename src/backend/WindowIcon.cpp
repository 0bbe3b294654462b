#include "backend/WindowIcon.h"

#include <algorithm>
#include <cmath>

namespace pindora {

namespace {

struct Rgb {
  float r, g, b;
};

// Coverage of a pixel by a shape given as a signed distance (negative
// inside), antialiased over one pixel.
float cover(float distance) {
  return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

float circle(float x, float y, float cx, float cy, float r) {
  return std::hypot(x - cx, y - cy) - r;
}

float roundedSquare(float x, float y, float half, float radius) {
  const float qx = std::fabs(x) - half + radius, qy = std::fabs(y) - half + radius;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
         radius;
}

void over(float* px, Rgb c, float a) {
  const float out = a + px[3] * (1 - a);
  if (out <= 0) return;
  const float k = px[3] * (1 - a);
  px[0] = (c.r * a + px[0] * k) / out;
  px[1] = (c.g * a + px[1] * k) / out;
  px[2] = (c.b * a + px[2] * k) / out;
  px[3] = out;
}

}  // namespace

std::vector<uint8_t> drawWindowIcon(int size) {
  const Rgb tile{0.357f, 0.31f, 0.769f};  // the chooser's badge violet
  const Rgb paper{1.0f, 0.953f, 0.894f};
  const Rgb wells[] = {{1.0f, 0.478f, 0.349f},
                       {1.0f, 0.824f, 0.247f},
                       {0.373f, 0.827f, 0.541f},
                       {0.243f, 0.784f, 0.941f},
                       {0.478f, 0.424f, 0.941f}};
  std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4);
  const float s = static_cast<float>(size) / 64.0f;  // drawn on a 64-unit grid
  for (int row = 0; row < size; ++row) {
    for (int col = 0; col < size; ++col) {
      const float x = (col + 0.5f) / s, y = (row + 0.5f) / s;
      float px[4] = {0, 0, 0, 0};
      over(px, tile, cover(roundedSquare(x - 32, y - 32, 30, 12) * s));
      // The palette: a disc with a thumb hole cut out at the lower right.
      const float palette = std::max(circle(x, y, 32, 32, 22), -circle(x, y, 41, 42, 5.5f));
      over(px, paper, cover(palette * s));
      for (int i = 0; i < 5; ++i) {
        const float angle = 3.3f + i * 0.95f;
        const float cx = 32 + 13.5f * std::cos(angle), cy = 32 + 13.5f * std::sin(angle);
        over(px, wells[i], cover(circle(x, y, cx, cy, 4.6f) * s));
      }
      uint8_t* o = &out[(static_cast<size_t>(row) * size + col) * 4];
      for (int c = 0; c < 4; ++c) o[c] = static_cast<uint8_t>(std::lround(px[c] * 255));
    }
  }
  return out;
}

}  // namespace pindora
