/*
 * Builds the store keys and moves compositions between the store and memory. A composition reads
 * its four numbers at once but holds its picture as a key, looked up at each view; writing it to
 * another slot copies the text there and then points the key at the copy.
 */
#include "gallery/Composition.h"

#include <cassert>
#include <variant>

#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

std::string compositionKey(std::string_view kind, int slot) {
  return std::string(kind) + std::to_string(slot);
}

std::string_view StoredText::view() const {
  if (!store_) return {};
  auto it = store_->values().find(key_);
  if (it == store_->values().end()) return {};
  // A value of another type under the key reads as empty text, just as a missing one does.
  const auto* text = std::get_if<std::string>(&it->second);
  return text ? std::string_view(*text) : std::string_view();
}

Composition::Composition(Store& store, int n)
    : PictureCode(store, compositionKey(keys::kPictureCode, n)),
      Level(store.getInt(compositionKey(keys::kLevelCode, n))),
      Canvas(store.getInt(compositionKey(keys::kCanvasCode, n))),
      Frame(store.getInt(compositionKey(keys::kFrameCode, n))),
      Decor(store.getInt(compositionKey(keys::kDecorCode, n))) {}

void Composition::SetCompositionInPrefs(int picNumber) {
  assert(PictureCode.store() && "a composition to write must be read from a store first");
  Store& store = *PictureCode.store();
  const std::string pictureKey = compositionKey(keys::kPictureCode, picNumber);
  // A slot that already holds this very text is not written again: a
  // picture text is large and the write would change nothing.
  if (PictureCode.key() != pictureKey) {
    // The text is copied into a string of its own first, because the view may not outlive the
    // write.
    store.setText(pictureKey, std::string(PictureCode.view()));
    PictureCode = StoredText(store, pictureKey);
  }
  store.setInt(compositionKey(keys::kLevelCode, picNumber), Level);
  store.setInt(compositionKey(keys::kCanvasCode, picNumber), Canvas);
  store.setInt(compositionKey(keys::kFrameCode, picNumber), Frame);
  store.setInt(compositionKey(keys::kDecorCode, picNumber), Decor);
}

}  // namespace pindora
