#pragma once
// Reads every saved composition once per run and keeps them: it sits on the
// object tagged "LoadPictures", which survives scene loads, so the gallery of
// every later scene works on the same list.

#include <memory>
#include <vector>

#include "gallery/Composition.h"
#include "platform/scene.h"

namespace pindora {

class Texture;

class AsyncLoad : public Component {
 public:
  // Position in the list = slot number. Shared, not copied: the gallery
  // changes this very list.
  std::shared_ptr<std::vector<Composition>> allCompositions =
      std::make_shared<std::vector<Composition>>();
  bool Loaded = false;

  // Called once when the object is created: a duplicate brought by a reload
  // goes at the end of its first frame, and the list is read.
  void onCreate() override;

  // Reads the list and marks it loaded.
  void DoTask();
  // Appends the composition of slot N, N the list's length, when it exists.
  void AddComposition();

  int compositionCount() const { return static_cast<int>(allCompositions->size()); }

 private:
  void GetCompositions();

  int count = 0;
};

// The loader on the object tagged "LoadPictures" that stays, or null: a
// duplicate that is on its way out is passed over.
AsyncLoad* findLoader(const Scene& scene);

// Saves picture as a new composition painted in level: its text goes into
// the first free slot with the level, the loader appends it to the shared
// list, and the event analytics hear "PictureSaved". Canvas, frame and
// decoration read 0 until the gallery changes them. Returns the slot.
int saveComposition(Scene& scene, const Texture& picture, int level);

}  // namespace pindora
