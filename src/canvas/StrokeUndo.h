#pragma once
// Taking strokes back on the canvas beside it: after every stroke end the
// block of the picture and of the card that the stroke changed is kept as it
// was before, newest last, for the strokes of the current stencil only.
//
// It finds the changed block by comparing with a copy of both textures as
// the last stroke end left them, so it needs no help from the strokes.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class AutoPaintMe;
class StencilManager;

class StrokeUndo : public Component {
 public:
  int MaxStrokes = 20;
  // All that is kept, the copies of the last stroke end included.
  int64_t MaxBytes = int64_t{32} << 20;

  // Sits after the canvas and the stencil sequence on their object, so it
  // sees a stroke end after they have.
  void onCreate() override;
  void onUpdate() override;
  void onPointerPress() override;
  void onPointerRelease() override;

  // Takes back the newest stroke of the current stencil; nothing while a
  // stroke is under way or the card is not lying still.
  void Undo();
  bool canUndo() const;
  // Forgets every stroke and copies the textures as they are now: after the
  // canvas was changed by something other than a stroke.
  void Reset();

  // Counts every stroke kept and every undo, so that a watcher sees a change.
  uint64_t changes() const { return changes_; }
  int strokes() const { return static_cast<int>(entries_.size()); }
  int64_t bytesKept() const;

  // The picture and the card as the last stroke end (or undo) left them,
  // RGBA rows, shared: what a reader holds stays as it was, since the next
  // stroke end copies before it writes. Null when the card is not kept.
  using Bytes = std::vector<uint8_t>;
  std::shared_ptr<const Bytes> pictureAtStrokeEnd() const { return picture_; }
  std::shared_ptr<const Bytes> cardAtStrokeEnd() const;
  // Whether those copies are of the picture and card in play now.
  bool atStrokeEnd() const;

 private:
  struct Entry {
    Rect block;
    // The block before the stroke, RGBA rows from the bottom.
    std::vector<uint8_t> picture;
    std::vector<uint8_t> card;
    // The canvas's time-lapse before the stroke, taken back with it.
    size_t calls = 0;
  };

  // A second buffer for a shadow, and the blocks it lacks.
  struct Spare {
    std::shared_ptr<Bytes> bytes;
    Rect behind;
  };
  Bytes& own(std::shared_ptr<Bytes>& b, Spare& spare, const Texture& t, const Rect& block);
  bool bind() const;
  bool inSync() const;
  void copyAll();
  void restoreBlock(const Entry& e);
  int64_t shadowBytes() const;

  Ref<AutoPaintMe> APM;
  Ref<StencilManager> SM;
  std::deque<Entry> entries_;
  int64_t entryBytes_ = 0;
  // The textures as the last stroke end left them.
  TexturePtr shadowPicture_;
  TexturePtr cardTexture_;
  // The card is left out when it is not the picture's size.
  Texture* shadowCard_ = nullptr;
  int shadowStencil_ = -1;
  std::shared_ptr<Bytes> picture_ = std::make_shared<Bytes>();
  std::shared_ptr<Bytes> card_ = std::make_shared<Bytes>();
  Spare pictureSpare_;
  Spare cardSpare_;
  bool stroking_ = false;
  uint64_t changes_ = 0;
  const Texture::ObserverId watch_ = Texture::newObserver();
};

}  // namespace pindora
