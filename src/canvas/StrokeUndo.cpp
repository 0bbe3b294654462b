#include "canvas/StrokeUndo.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "canvas/AutoPaintMe.h"
#include "platform/registry.h"
#include "stencils/PicturePulsation.h"
#include "stencils/StencilManager.h"

namespace pindora {

PINDORA_COMPONENT(StrokeUndo) {
  t.field("MaxStrokes", &StrokeUndo::MaxStrokes);
  t.method("Undo", &StrokeUndo::Undo);
  t.method("Reset", &StrokeUndo::Reset);
}

namespace {

size_t rowBytes(const Texture& t) {
  return static_cast<size_t>(t.width()) * t.channels();
}

// The first and the last byte where two runs of n bytes differ; n when none.
size_t firstDiff(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

size_t lastDiff(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = n;
  for (; i >= 8; i -= 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i - 8, 8);
    std::memcpy(&y, b + i - 8, 8);
    if (x != y) break;
  }
  while (i > 0 && a[i - 1] == b[i - 1]) --i;
  return i == 0 ? n : i - 1;
}

// The smallest block inside region holding every pixel where now differs
// from before. A row that differs is searched only outside the columns
// already found.
Rect changedBlock(const Texture& now, const std::vector<uint8_t>& before, Rect region) {
  region = region.intersected({0, 0, now.width(), now.height()});
  if (region.empty()) return {};
  const size_t row = rowBytes(now);
  const size_t ch = static_cast<size_t>(now.channels());
  const size_t from = static_cast<size_t>(region.x) * ch;
  const size_t span = static_cast<size_t>(region.width) * ch;
  const uint8_t* a = now.data();
  const uint8_t* b = before.data();
  size_t lo = span, hi = 0;  // byte columns [lo, hi) of the region found so far
  int y0 = -1, y1 = -1;
  for (int y = region.y; y < region.y + region.height; ++y) {
    const uint8_t* ra = a + y * row + from;
    const uint8_t* rb = b + y * row + from;
    if (std::memcmp(ra, rb, span) == 0) continue;
    if (y0 < 0) y0 = y;
    y1 = y;
    if (lo > 0) {
      const size_t f = firstDiff(ra, rb, lo);
      if (f < lo) lo = f;
      if (hi == 0) hi = lastDiff(ra, rb, span) + 1;
    }
    if (hi < span) {
      const size_t l = lastDiff(ra + hi, rb + hi, span - hi);
      if (l < span - hi) hi = hi + l + 1;
    }
  }
  if (y0 < 0) return {};
  const int x0 = region.x + static_cast<int>(lo / ch);
  const int x1 = region.x + static_cast<int>((hi - 1) / ch);
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Copies block r between a texture-sized buffer and a block-sized one.
void copyOut(const uint8_t* from, const Texture& t, const Rect& r, std::vector<uint8_t>& to) {
  const size_t row = rowBytes(t), part = static_cast<size_t>(r.width) * t.channels();
  // Appended row by row, not resized and then written: zeroing the block
  // first cost a sixth of a stroke end.
  to.clear();
  to.reserve(part * r.height);
  for (int y = 0; y < r.height; ++y) {
    const uint8_t* src = from + (r.y + y) * row + r.x * t.channels();
    to.insert(to.end(), src, src + part);
  }
}

void copyIn(const std::vector<uint8_t>& from, const Texture& t, const Rect& r, uint8_t* to) {
  const size_t row = rowBytes(t), part = static_cast<size_t>(r.width) * t.channels();
  for (int y = 0; y < r.height; ++y) {
    std::memcpy(to + (r.y + y) * row + r.x * t.channels(), from.data() + y * part, part);
  }
}

// Copies block r of a full texture buffer into another.
void copyBlock(const uint8_t* from, const Texture& t, const Rect& r, uint8_t* to) {
  const size_t row = rowBytes(t), part = static_cast<size_t>(r.width) * t.channels();
  for (int y = r.y; y < r.y + r.height; ++y) {
    std::memcpy(to + y * row + r.x * t.channels(), from + y * row + r.x * t.channels(), part);
  }
}

}  // namespace

// The buffer to write block of t into. While a reader (the resume save on
// its thread) holds it, the writes go to the spare instead, brought level by
// the blocks it missed, and the reader's becomes the spare for when it lets
// go: a whole copy only when the reader still holds that one too.
StrokeUndo::Bytes& StrokeUndo::own(std::shared_ptr<Bytes>& b, Spare& spare, const Texture& t,
                                   const Rect& block) {
  if (b.use_count() == 1) {
    // A reader on another thread let go with a release; its reads of the
    // buffer come before the writes here.
    std::atomic_thread_fence(std::memory_order_acquire);
    spare.behind = spare.behind.united(block);
    return *b;
  }
  if (spare.bytes && spare.bytes.use_count() == 1 && spare.bytes->size() == b->size()) {
    std::atomic_thread_fence(std::memory_order_acquire);
    copyBlock(b->data(), t, spare.behind, spare.bytes->data());
    std::swap(b, spare.bytes);
  } else {
    spare.bytes = b;
    b = std::make_shared<Bytes>(*spare.bytes);
  }
  spare.behind = block;
  return *b;
}

void StrokeUndo::onCreate() {
  APM = object().get<AutoPaintMe>();
  SM = object().get<StencilManager>();
}

void StrokeUndo::onUpdate() {
  if (!bind()) return;
  // A new stencil, or a picture put there by something else: what was kept
  // belongs to another card.
  if (!inSync()) Reset();
}

void StrokeUndo::onPointerPress() {
  stroking_ = bind();
}

void StrokeUndo::onPointerRelease() {
  if (!stroking_) return;
  stroking_ = false;
  if (!bind() || !shadowPicture_ || shadowPicture_ != APM->tex) return;
  if (!inSync()) {
    // The stroke finished its stencil (the next card is already handed out):
    // its strokes go with its card, so there is nothing to keep.
    ++changes_;
    Reset();
    return;
  }
  Texture& pic = *shadowPicture_;
  Entry e;
  e.calls = APM->timeLapse.strokeStart();
  // Every write marks what it touched, so only that is compared: the whole
  // of both textures would cost more than the stroke end may.
  Rect written = pic.takeWrittenRect(watch_);
  if (shadowCard_) written = written.united(shadowCard_->takeWrittenRect(watch_));
  Rect block = changedBlock(pic, *picture_, written);
  if (shadowCard_) block = block.united(changedBlock(*shadowCard_, *card_, written));
  if (!block.empty()) {
    e.block = block;
    copyOut(picture_->data(), pic, block, e.picture);
    copyBlock(pic.data(), pic, block, own(picture_, pictureSpare_, pic, block).data());
    if (shadowCard_) {
      copyOut(card_->data(), *shadowCard_, block, e.card);
      copyBlock(shadowCard_->data(), *shadowCard_, block,
                own(card_, cardSpare_, *shadowCard_, block).data());
    }
    entryBytes_ += static_cast<int64_t>(e.picture.size() + e.card.size());
    entries_.push_back(std::move(e));
    ++changes_;
    while (!entries_.empty() &&
           (strokes() > MaxStrokes || entryBytes_ + shadowBytes() > MaxBytes)) {
      entryBytes_ -=
          static_cast<int64_t>(entries_.front().picture.size() + entries_.front().card.size());
      entries_.pop_front();
    }
  }
}

bool StrokeUndo::canUndo() const {
  if (stroking_ || entries_.empty() || !APM || !SM || !APM->isActiveAndEnabled()) return false;
  return inSync() && SM->Timer < 0;
}

void StrokeUndo::Undo() {
  if (!canUndo()) return;
  const Entry e = std::move(entries_.back());
  entries_.pop_back();
  entryBytes_ -= static_cast<int64_t>(e.picture.size() + e.card.size());
  restoreBlock(e);
  APM->timeLapse.takeBack(e.calls);
  ++changes_;
}

void StrokeUndo::restoreBlock(const Entry& e) {
  Texture& pic = *shadowPicture_;
  copyIn(e.picture, pic, e.block, pic.data());
  copyIn(e.picture, pic, e.block, own(picture_, pictureSpare_, pic, e.block).data());
  const Rect inPic = e.block.intersected({0, 0, pic.width(), pic.height()});
  pic.markChanged(inPic);
  pic.upload();
  if (shadowCard_ && !e.card.empty()) {
    Texture& card = *shadowCard_;
    copyIn(e.card, card, e.block, card.data());
    copyIn(e.card, card, e.block, own(card_, cardSpare_, card, e.block).data());
    card.markChanged(e.block);
    card.upload();
    // The strokes read the card through the canvas's copy of it; the copy
    // takes the pixels as the card stores them, which is all a stroke asks
    // of it (whether a pixel is covered).
    std::vector<Colour>& mask = APM->allStColor;
    if (mask.size() == static_cast<size_t>(card.width()) * card.height()) {
      const std::vector<Colour> px =
          card.getPixels(e.block.x, e.block.y, e.block.width, e.block.height);
      for (int y = 0; y < e.block.height; ++y) {
        std::copy_n(px.begin() + static_cast<size_t>(y) * e.block.width, e.block.width,
                    mask.begin() + static_cast<size_t>(e.block.y + y) * card.width() + e.block.x);
      }
    }
  }
  // The count the stencil sequence holds follows the picture back; being
  // higher than before, it cannot finish the stencil.
  SM->CP = APM->GetWhiteSpace();
  if (APM->PP) APM->PP->PulseUpdate();
}

void StrokeUndo::Reset() {
  entries_.clear();
  entryBytes_ = 0;
  stroking_ = false;
  if (bind()) copyAll();
}

int64_t StrokeUndo::bytesKept() const {
  return entryBytes_ + shadowBytes();
}

std::shared_ptr<const StrokeUndo::Bytes> StrokeUndo::cardAtStrokeEnd() const {
  return shadowCard_ ? card_ : nullptr;
}

bool StrokeUndo::atStrokeEnd() const {
  return bind() && shadowPicture_ && inSync();
}

bool StrokeUndo::bind() const {
  return APM && SM && APM->isActiveAndEnabled() && APM->tex;
}

bool StrokeUndo::inSync() const {
  return shadowPicture_ == APM->tex && cardTexture_ == APM->StencilTexture &&
         shadowStencil_ == SM->actualStencil && picture_->size() == APM->tex->byteSize() &&
         (!shadowCard_ || card_->size() == shadowCard_->byteSize());
}

void StrokeUndo::copyAll() {
  shadowPicture_ = APM->tex;
  cardTexture_ = APM->StencilTexture;
  shadowStencil_ = SM->actualStencil;
  const Texture& pic = *shadowPicture_;
  shadowCard_ =
      cardTexture_ && cardTexture_->width() == pic.width() && cardTexture_->height() == pic.height()
          ? cardTexture_.get()
          : nullptr;
  // What was written before this copy is in it.
  shadowPicture_->takeWrittenRect(watch_);
  if (shadowCard_) shadowCard_->takeWrittenRect(watch_);
  // New buffers: a reader of the old ones keeps them.
  pictureSpare_ = {};
  cardSpare_ = {};
  picture_ = std::make_shared<Bytes>(pic.data(), pic.data() + pic.byteSize());
  if (shadowCard_) {
    const Texture& card = *shadowCard_;
    card_ = std::make_shared<Bytes>(card.data(), card.data() + card.byteSize());
  } else {
    card_ = std::make_shared<Bytes>();
  }
}

int64_t StrokeUndo::shadowBytes() const {
  const auto size = [](const std::shared_ptr<Bytes>& b) { return b ? b->size() : 0; };
  return static_cast<int64_t>(picture_->size() + card_->size() + size(pictureSpare_.bytes) +
                              size(cardSpare_.bytes));
}

}  // namespace pindora
