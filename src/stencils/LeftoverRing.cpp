/*
 * Waits for a spell without presses, then searches the picture once for open pixels that are still
 * white. The search groups them into spots, keeps the largest and draws a ring round each into a
 * separate layer. After that only the sprite's alpha changes from frame to frame. A press, or
 * leaving the painting state, hides the layer and starts the wait again.
 */
#include "stencils/LeftoverRing.h"

#include <algorithm>
#include <cmath>

#include "canvas/AutoPaintMe.h"
#include "platform/registry.h"
#include "stencils/StencilManager.h"

namespace pindora {

PINDORA_COMPONENT(LeftoverRing) {
  t.field("APM", &LeftoverRing::APM);
  t.field("IdleSeconds", &LeftoverRing::IdleSeconds);
  t.field("MaxShare", &LeftoverRing::MaxShare);
  t.field("PulseSpeed", &LeftoverRing::PulseSpeed);
  t.field("Thickness", &LeftoverRing::Thickness);
  t.field("Margin", &LeftoverRing::Margin);
  t.field("MaxRings", &LeftoverRing::MaxRings);
}

namespace {

constexpr float kTwoPi = 6.2831853f;

// A pixel is open where the mask's alpha is 0. The mask must have four channels, which look checks
// before its first call.
bool openAt(const Texture& mask, int x, int y) {
  return mask.data()[(static_cast<size_t>(y) * mask.width() + x) * 4 + 3] == 0;
}

// Only full white counts, so a pixel one step darker is already painted. Three-channel pictures
// have no alpha to test.
bool whiteAt(const Texture& picture, int x, int y) {
  const int c = picture.channels();
  const uint8_t* p = picture.data() + (static_cast<size_t>(y) * picture.width() + x) * c;
  return p[0] == 255 && p[1] == 255 && p[2] == 255 && (c == 3 || p[3] == 255);
}

}  // namespace

// If the renderer or the picture is absent, layer_ stays null and onUpdate never gets as far as
// look.
void LeftoverRing::onStart() {
  sr_ = get<SpriteRenderer>();
  if (!sr_ || !APM || !APM->tex) return;
  const Texture& picture = *APM->tex;
  layer_ = std::make_shared<Texture>(picture.width(), picture.height());
  // Laid over the picture exactly: the same size in the world.
  const float ppu = APM->spr ? APM->spr->pixelsPerUnit : 100.0f;
  sr_->sprite = makeSprite(layer_, ppu);
  hide();
}

void LeftoverRing::hide() {
  if (sr_) sr_->colour.a = 0;
  shown_ = false;
}

int LeftoverRing::openPixels(const Texture& mask) {
  if (&mask == countedMask_) return open_;
  const Rect r = AutoPaintMe::kPaintArea.intersected({0, 0, mask.width(), mask.height()});
  open_ = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) open_ += openAt(mask, x, y) ? 1 : 0;
  }
  countedMask_ = &mask;
  return open_;
}

bool LeftoverRing::look() {
  spots_.clear();
  const Texture& picture = *APM->tex;
  const Texture& mask = *APM->StencilTexture;
  // Both textures are read at the same x and y, so their sizes must agree.
  if (mask.channels() != 4 || mask.width() != picture.width() ||
      mask.height() != picture.height()) {
    return false;
  }
  const int w = picture.width(), h = picture.height();
  const Rect area = AutoPaintMe::kPaintArea.intersected({0, 0, w, h});
  // One byte a pixel: 0 is of no interest, 1 is white and not yet in a spot, 2 is already taken
  // into one.
  std::vector<uint8_t> left(static_cast<size_t>(w) * h, 0);
  int white = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      if (openAt(mask, x, y) && whiteAt(picture, x, y)) {
        left[static_cast<size_t>(y) * w + x] = 1;
        ++white;
      }
    }
  }
  const int open = openPixels(mask);
  // With 100000 open pixels and a MaxShare of 0.02, 2000 white ones are still too many and 1999 go
  // on to be ringed.
  if (white == 0 || open == 0 || white >= MaxShare * open) return false;

  // Spots: white pixels that touch, side or corner.
  std::vector<IVec2> stack;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      if (left[static_cast<size_t>(y) * w + x] != 1) continue;
      int x0 = x, x1 = x, y0 = y, y1 = y, count = 0;
      // The fill uses its own stack instead of recursion, so a large spot cannot exhaust the call
      // stack. Pixels are marked 2 when pushed, so each is pushed once.
      stack.assign(1, {x, y});
      left[static_cast<size_t>(y) * w + x] = 2;
      while (!stack.empty()) {
        const IVec2 p = stack.back();
        stack.pop_back();
        ++count;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = p.x + dx, ny = p.y + dy;
            // Checking against the picture is enough: pixels outside the paint area are 0 in left
            // and stop the fill.
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            uint8_t& v = left[static_cast<size_t>(ny) * w + nx];
            if (v != 1) continue;
            v = 2;
            stack.push_back({nx, ny});
          }
        }
      }
      // Half the diagonal of the bounding box reaches its corners. A spot from (100, 200) to (130,
      // 240) gives 25, so with a Margin of 8 the ring starts 33 pixels from (115, 220).
      const float half =
          0.5f * std::hypot(static_cast<float>(x1 - x0), static_cast<float>(y1 - y0));
      spots_.push_back({{(x0 + x1) / 2, (y0 + y1) / 2}, static_cast<int>(half) + Margin, count});
    }
  }
  // Largest first, so the cut below drops the smallest; equal spots stay in scan order.
  std::stable_sort(spots_.begin(), spots_.end(),
                   [](const Spot& a, const Spot& b) { return a.pixels > b.pixels; });
  if (static_cast<int>(spots_.size()) > MaxRings) spots_.resize(std::max(0, MaxRings));

  // Rings in the layer's own pixels; the tint is the sprite renderer's.
  uint8_t* out = layer_->data();
  // The layer still holds the rings of the last search.
  std::fill(out, out + layer_->byteSize(), uint8_t{0});
  for (const Spot& s : spots_) {
    const int r0 = s.radius, r1 = s.radius + Thickness;
    for (int y = std::max(0, s.centre.y - r1); y <= std::min(h - 1, s.centre.y + r1); ++y) {
      for (int x = std::max(0, s.centre.x - r1); x <= std::min(w - 1, s.centre.x + r1); ++x) {
        // For radii 33 and 37 the alpha is half at exactly 33 and 37, and full from 33.5 to 36.5.
        const float d =
            std::hypot(static_cast<float>(x - s.centre.x), static_cast<float>(y - s.centre.y));
        // A soft edge of a pixel on either side.
        const float a = std::clamp(std::min(d - r0 + 0.5f, r1 - d + 0.5f), 0.0f, 1.0f);
        uint8_t* p = out + (static_cast<size_t>(y) * w + x) * 4;
        const uint8_t alpha = static_cast<uint8_t>(std::lround(a * 255));
        // Where rings overlap the stronger alpha stays, so the soft edge of one does not cut into
        // another.
        if (alpha <= p[3]) continue;
        p[0] = p[1] = p[2] = 255;
        p[3] = alpha;
      }
    }
  }
  layer_->markAllChanged();
  layer_->upload();
  return !spots_.empty();
}

void LeftoverRing::onUpdate() {
  // Only while a card is on the sheet: not during the intro, the change of
  // cards or on the end screen.
  const bool painting = APM && APM->enabled() && APM->tex && APM->StencilTexture && layer_ &&
                        APM->SM && APM->SM->enabled() && APM->SM->Timer < 0;
  const Input& in = scene().input();
  if (!painting || in.pointerDown || in.pointerPressed) {
    idle_ = 0;
    looked_ = false;
    if (shown_) hide();
    return;
  }
  idle_ += scene().deltaTime();
  if (idle_ < IdleSeconds) return;
  // Set whatever look returns, so a search that finds nothing to show is not repeated every frame.
  if (!looked_) {
    looked_ = true;
    shown_ = look();
    phase_ = 0;
  }
  if (!shown_) return;
  phase_ += scene().deltaTime() * PulseSpeed;
  // The alpha swings between 0.2 and 1, so the rings never vanish fully while shown.
  sr_->colour.a = 0.6f + 0.4f * std::sin(phase_ * kTwoPi);
}

}  // namespace pindora
