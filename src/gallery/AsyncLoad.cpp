/*
 * Mirrors the stored compositions in a shared list whose positions are the slot numbers. onCreate
 * fills it from the store; afterwards saveComposition writes a slot and has the remaining loader
 * append it.
 */
#include "gallery/AsyncLoad.h"

#include "gallery/PictureText.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(AsyncLoad) {
  t.field("Loaded", &AsyncLoad::Loaded);
  t.method("DoTask", &AsyncLoad::DoTask);
  t.method("AddComposition", &AsyncLoad::AddComposition);
}

void AsyncLoad::onCreate() {
  Scene& s = scene();
  // The loader that came first stays; this one still loads, so that a
  // lookup in this frame finds the same compositions on either.
  if (s.findAllWithTag("LoadPictures").size() > 1) object().destroy();
  object().dontDestroyOnLoad();
  allCompositions = std::make_shared<std::vector<Composition>>();
  Loaded = false;
  DoTask();
}

void AsyncLoad::DoTask() {
  GetCompositions();
  Loaded = true;
}

void AsyncLoad::GetCompositions() {
  Store& store = scene().store();
  // Slots are taken to run on from 0 without gaps: with 0, 1 and 3 stored, the count is 2.
  count = 0;
  while (store.has(compositionKey(keys::kPictureCode, count))) ++count;
  allCompositions->reserve(allCompositions->size() + count);
  for (int i = 0; i < count; ++i) {
    // The length before the insertion is the new entry's position, and so its slot.
    allCompositions->emplace_back(store, compositionCount());
  }
}

void AsyncLoad::AddComposition() {
  Store& store = scene().store();
  const int n = compositionCount();
  if (store.has(compositionKey(keys::kPictureCode, n))) allCompositions->emplace_back(store, n);
}

AsyncLoad* findLoader(const Scene& scene) {
  for (Object* o : scene.findAllWithTag("LoadPictures")) {
    // In the frame of a reload two loaders can carry the tag, one of them already marked
    // destroyed.
    if (o->destroyed()) continue;
    if (auto* loader = o->get<AsyncLoad>(); loader && !loader->destroyed()) return loader;
  }
  return nullptr;
}

int saveComposition(Scene& scene, const Texture& picture, int level) {
  Store& store = scene.store();
  std::string text = encodePictureText(picture);
  int slot = 0;
  while (store.has(compositionKey(keys::kPictureCode, slot))) ++slot;
  store.setText(compositionKey(keys::kPictureCode, slot), std::move(text));
  store.setInt(compositionKey(keys::kLevelCode, slot), level);
  // Comes after the text is stored, since AddComposition looks for that key and appends nothing
  // without it. With no loader, the save still stands in the store.
  if (AsyncLoad* loader = findLoader(scene)) loader->AddComposition();
  if (EventAnalytics* events = scene.services().events) events->logEvent("PictureSaved");
  return slot;
}

}  // namespace pindora
