#pragma once
// One saved gallery entry: a picture with the level it was painted in and the
// canvas, frame and decoration it hangs with. Composition N lives in the
// store under five keys: "pictureCode" N (its picture text), "levelCode" N,
// "canvasCode" N, "frameCode" N and "decorCode" N. Slots are used from 0
// upwards without gaps; the presence of "pictureCode" N alone marks slot N.

#include <cstdint>
#include <string>
#include <string_view>

namespace pindora {

class Store;

// The store key of one kind of composition key for slot n: "pictureCode" 3.
std::string compositionKey(std::string_view kind, int slot);

// A picture text as the store holds it. The store keeps every value in memory
// for the whole run, so a composition refers to its slot's text instead of
// holding a second copy: a picture text is about a megabyte and a gallery
// holds a hundred of them.
class StoredText {
 public:
  StoredText() = default;
  StoredText(Store& store, std::string key) : store_(&store), key_(std::move(key)) {}

  // The text under the key now; empty when the key is missing. It stays
  // valid until the store is next written.
  std::string_view view() const;
  const std::string& key() const { return key_; }
  Store* store() const { return store_; }

 private:
  Store* store_ = nullptr;
  std::string key_;
};

class Composition {
 public:
  StoredText PictureCode;
  int32_t Level = 0;
  int32_t Canvas = 0;
  int32_t Frame = 0;
  int32_t Decor = 0;

  Composition() = default;
  // Reads the five keys of slot n; missing numbers read 0.
  Composition(Store& store, int n);

  // Writes the five fields to slot picNumber, in the order picture, level,
  // canvas, frame, decoration; the picture text then refers to that slot.
  void SetCompositionInPrefs(int picNumber);
};

}  // namespace pindora
