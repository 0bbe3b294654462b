/*
 * Hangs saved compositions in the room and lets the player step through, restyle and remove them.
 * Two indices steer it: the composition in view and the station in view. Stepping moves both, each
 * with its own wrap, and PlaceComposition then rebuilds whatever the pair names from the store.
 * The change methods alter the hanging objects in place and write the new code to the store and to
 * the list shared with the loader, so both must stay in step. onCreate has to run first, since it
 * takes that list and fills the level materials.
 */
#include "gallery/Gallery.h"

#include <algorithm>

#include "flow/UniversalLevel.h"
#include "gallery/AsyncLoad.h"
#include "gallery/PictureText.h"
#include "gallery/TempDissapear.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(Gallery) {
  t.field("CameraPoint", &Gallery::CameraPoint).required();
  t.field("PicturePoint", &Gallery::PicturePoint).required();
  t.field("FramePoint", &Gallery::FramePoint).required();
  t.field("DecorPoint", &Gallery::DecorPoint).required();
  t.field("GalleryCamera", &Gallery::GalleryCamera).required();
  t.field("FrameCatalog", &Gallery::FrameCatalog).required();
  t.field("DecorCatalog", &Gallery::DecorCatalog).required();
  t.field("CanvasCatalog", &Gallery::CanvasCatalog).required();
  t.field("CanvObject", &Gallery::CanvObject).required();
  // Neither of these two is required alone, as either can supply the line art; the check below
  // reports a scene that sets neither.
  t.field("UL", &Gallery::UL);
  t.field("levelMat", &Gallery::levelMat);
  t.field("TD", &Gallery::TD).required();
  t.field("Removing", &Gallery::Removing).required();
  t.method("NextPicture", &Gallery::NextPicture);
  t.method("PreviousPicture", &Gallery::PreviousPicture);
  // The casts pick one overload each; both are registered under the same method name.
  t.method("ChangeCanvas", static_cast<void (Gallery::*)()>(&Gallery::ChangeCanvas));
  t.method("ChangeCanvas", static_cast<void (Gallery::*)(int)>(&Gallery::ChangeCanvas));
  t.method("ChangeFrame", &Gallery::ChangeFrame);
  t.method("ChangeDecor", &Gallery::ChangeDecor);
  t.method("RemoveComposition", &Gallery::RemoveComposition);
  t.needsTag("LoadPictures");
  t.check([](const Gallery& g, std::vector<std::string>& problems) {
    const std::pair<const char*, size_t> points[] = {{"CameraPoint", g.CameraPoint.size()},
                                                     {"PicturePoint", g.PicturePoint.size()},
                                                     {"FramePoint", g.FramePoint.size()},
                                                     {"DecorPoint", g.DecorPoint.size()}};
    for (auto [name, n] : points) {
      if (n < static_cast<size_t>(Gallery::kStations)) {
        problems.push_back(std::string(name) + " has " + std::to_string(n) + " points; the " +
                           std::to_string(Gallery::kStations) + " stations need one each");
      }
    }
    if (g.levelMat.empty() && !g.UL) {
      problems.push_back("neither levelMat nor UL is set, so the pictures would have no lines");
    }
  });
}

namespace {

// What a picture whose text cannot be read shows over its canvas: pale
// diagonal bands, so the station is plainly not a painting.
TexturePtr damagedLook() {
  const int w = 128, h = 96;
  auto t = std::make_shared<Texture>(w, h);
  uint8_t* p = t->data();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, p += 4) {
      // Pixels with the same x + y share a band, which makes the bands diagonal. Sums 0 to 11 take
      // the first colour, 12 to 23 the second, and so on.
      const bool band = (x + y) / 12 % 2 == 0;
      p[0] = band ? 150 : 205;
      p[1] = band ? 146 : 200;
      p[2] = band ? 160 : 212;
      p[3] = band ? 230 : 150;
    }
  }
  t->setName("damaged picture");
  t->markAllChanged();
  t->upload();
  return t;
}

void placeAt(Object& o, const Object& point) {
  o.setPosition(point.position());
  o.setRotation(point.rotation());
}

}  // namespace

Store& Gallery::store() const {
  return scene().store();
}

// Counts 0 until onCreate has set the list, so the index checks elsewhere also hold before that.
int Gallery::compositionCount() const {
  return allCompositions ? static_cast<int>(allCompositions->size()) : 0;
}

void Gallery::onCreate() {
  Scene& s = scene();
  AL = findLoader(s);
  if (AL) {
    // The pointer is shared, not the contents copied: a removal here shortens the loader's list
    // too.
    allCompositions = AL->allCompositions;
  } else {
    logError(
        "Gallery: no picture loader on an object tagged \"LoadPictures\"; the gallery is empty");
    allCompositions = std::make_shared<std::vector<Composition>>();
  }
  const size_t points =
      std::min({CameraPoint.size(), PicturePoint.size(), FramePoint.size(), DecorPoint.size()});
  if (points < static_cast<size_t>(kStations)) {
    logError("Gallery: the scene gives " + std::to_string(points) +
             " stations, but the gallery needs " + std::to_string(kStations) +
             " camera, picture, frame and decoration points");
  }
  if (levelMat.empty() && UL) {
    // A level without a face or renderer still adds a null entry, because the position in levelMat
    // must equal the level code.
    for (const Ref<Object>& level : UL->Levels) {
      Object* face = level ? level->child("холст/Cube.001") : nullptr;
      auto* r = face ? face->get<Renderer>() : nullptr;
      levelMat.push_back(r ? r->material : nullptr);
    }
  }
  // PlaceComposition takes no arguments and works on the two current indices, so the loop moves
  // them along and they are set back to 0 afterwards. With 3 compositions stations 0 to 2 are
  // filled; with 8, stations 0 to 4.
  for (int i = 0; i < compositionCount() && i < kStations; ++i) {
    actualComposition_ = i;
    actualPoint_ = i;
    PlaceComposition();
  }
  actualComposition_ = 0;
  actualPoint_ = 0;
}

void Gallery::onUpdate() {
  if (!GalleryCamera || actualPoint_ >= static_cast<int>(CameraPoint.size())) return;
  Object& cam = *GalleryCamera;
  const Vec3 target = CameraPoint[actualPoint_]->position();
  // Each frame covers a share of the distance left, so the glide slows as it nears the station: at
  // 60 frames a second the share is 3/60, or 5 percent.
  cam.translate(3.0f * (target - cam.position()) * scene().deltaTime(), Space::World);
}

void Gallery::NextPicture() {
  const int n = compositionCount();
  // During a removal the step must go through even with one composition left, because
  // RemoveComposition relies on it to hang that one again.
  const bool removing = Removing && Removing->activeInHierarchy();
  if (n <= 1 && !removing) return;
  if (n == 0) return;
  if (++actualComposition_ >= n) actualComposition_ = 0;
  ++actualPoint_;
  // The ring closes after the last station, or after the last composition when there are fewer.
  // With 3 compositions station 2 is followed by 0; with 8, composition 5 hangs at station 0, in
  // place of composition 0.
  if (actualPoint_ >= kStations || (actualPoint_ == n && n <= kStations)) actualPoint_ = 0;
  PlaceComposition();
  TD->setEnabled(true);
}

void Gallery::PreviousPicture() {
  const int n = compositionCount();
  if (n < 2) return;
  actualComposition_ = actualComposition_ == 0 ? n - 1 : actualComposition_ - 1;
  // Stepping back from station 0 goes to the last one in use: station 2 with 3 compositions,
  // station 4 with 8, where composition 7 is then hung.
  actualPoint_ = actualPoint_ == 0 ? (n > kStations ? kStations - 1 : n - 1) : actualPoint_ - 1;
  PlaceComposition();
  TD->setEnabled(true);
}

void Gallery::clearStation(int p) {
  for (auto* slot : {&PictureOnScene[p], &FrameOnScene[p], &DecorOnScene[p]}) {
    if (Object* o = slot->get()) {
      // Out of sight at once: the copy that replaces it is drawn this frame.
      o->setActive(false);
      o->destroy();
    }
    *slot = nullptr;
  }
}

int Gallery::catalogueIndex(const char* kind, int code, size_t n, int slot) {
  if (code >= 0 && static_cast<size_t>(code) < n) return code;
  const std::string what = std::string(kind) + " " + std::to_string(slot);
  // The key is kind and slot without the code, so a slot whose code changes from one bad value to
  // another is not logged again.
  if (reported_.insert(what).second) {
    logWarning("Gallery: composition " + std::to_string(slot) + " has " + kind + " code " +
               std::to_string(code) + ", outside the " + std::to_string(n) + " of the scene; " +
               kind + " 0 is shown");
  }
  return 0;
}

// Each link may be absent: an empty station, a template without the child, or a child without a
// renderer all give null. What is set on the result affects one picture, since PlaceComposition
// gives each its own material.
Material* Gallery::pictureMaterial(int p) const {
  Object* picture = PictureOnScene[p].get();
  Object* face = picture ? picture->child("Picture") : nullptr;
  auto* r = face ? face->get<Renderer>() : nullptr;
  return r ? r->material.get() : nullptr;
}

void Gallery::PlaceComposition() {
  // Both indices are checked before the station is cleared, so a call that cannot place anything
  // leaves the old items hanging.
  const int p = actualPoint_, c = actualComposition_;
  if (c < 0 || c >= compositionCount()) return;
  if (p < 0 || p >= static_cast<int>(
                        std::min({PicturePoint.size(), FramePoint.size(), DecorPoint.size()}))) {
    return;
  }
  Scene& s = scene();
  Store& st = store();
  const Composition& comp = (*allCompositions)[c];
  clearStation(p);

  Object* picture = s.instantiate(*CanvObject);
  placeAt(*picture, *PicturePoint[p]);
  PictureOnScene[p] = picture;
  // Every picture gets a material of its own: the template's is shared by
  // all copies.
  Object* face = picture->child("Picture");
  auto* r = face ? face->get<Renderer>() : nullptr;
  if (r) {
    r->material =
        r->material ? std::make_shared<Material>(*r->material) : std::make_shared<Material>();
    Material& m = *r->material;
    std::string why;
    // The picture is decoded from its stored text at each visit; no decoded copy is kept in the
    // list.
    TexturePtr painted = decodePictureText(comp.PictureCode.view(), &why);
    if (painted) {
      painted->setName(comp.PictureCode.key());
      painted->upload();
      m.textures["_MainTex"] = painted;
    } else {
      // The stored text stays as it is: it may yet be mended by hand.
      if (reported_.insert("picture " + std::to_string(c)).second) {
        logWarning("Gallery: the picture of composition " + std::to_string(c) + " (\"" +
                   comp.PictureCode.key() + "\") is damaged: " + why + "; its canvas is shown");
      }
      // The damaged look is made at first need and then shared by all damaged pictures.
      if (!damaged_) damaged_ = damagedLook();
      m.textures["_MainTex"] = damaged_;
      if (Object* mark = picture->child("Damaged")) mark->setActive(true);
    }
    if (!CanvasCatalog.empty()) {
      // The codes come from the store rather than from comp, so the store decides what is shown.
      const int canvas = catalogueIndex("canvas", st.getInt(compositionKey(keys::kCanvasCode, c)),
                                        CanvasCatalog.size(), c);
      m.textures["_SecondTex"] = CanvasCatalog[canvas];
    }
    if (!levelMat.empty()) {
      const int level = catalogueIndex("level", st.getInt(compositionKey(keys::kLevelCode, c)),
                                       levelMat.size(), c);
      const MaterialPtr& lm = levelMat[level];
      // A level with a null material gets no line texture, and the picture is still hung.
      m.textures["_LineTex"] = lm ? lm->texture("_LineTex") : nullptr;
    }
  } else {
    logError("Gallery: the picture template has no child \"Picture\" with a renderer");
  }

  if (!FrameCatalog.empty()) {
    const int frame = catalogueIndex("frame", st.getInt(compositionKey(keys::kFrameCode, c)),
                                     FrameCatalog.size(), c);
    Object* f = s.instantiate(*FrameCatalog[frame]);
    placeAt(*f, *FramePoint[p]);
    FrameOnScene[p] = f;
  }
  if (!DecorCatalog.empty()) {
    const int decor = catalogueIndex("decoration", st.getInt(compositionKey(keys::kDecorCode, c)),
                                     DecorCatalog.size(), c);
    Object* d = s.instantiate(*DecorCatalog[decor]);
    placeAt(*d, *DecorPoint[p]);
    DecorOnScene[p] = d;
  }
}

void Gallery::ChangeCanvas() {
  const int c = actualComposition_;
  if (c < 0 || c >= compositionCount() || CanvasCatalog.empty()) return;
  const int size = static_cast<int>(CanvasCatalog.size());
  int code = store().getInt(compositionKey(keys::kCanvasCode, c));
  // The stored code is brought into range before the step. With 4 canvases, 3 becomes 4 and wraps
  // to 0, while a bad code 9 counts as 0 and leads to canvas 1.
  code = catalogueIndex("canvas", code, CanvasCatalog.size(), c) + 1;
  if (code == size) code = 0;
  ChangeCanvas(code);
}

void Gallery::ChangeCanvas(int newCanvas) {
  const int c = actualComposition_;
  if (c < 0 || c >= compositionCount()) return;
  if (newCanvas < 0 || newCanvas >= static_cast<int>(CanvasCatalog.size())) {
    logWarning("Gallery: there is no canvas " + std::to_string(newCanvas));
    return;
  }
  // Swapping one texture is enough, so the picture is not decoded again. The choice is saved even
  // when the station has no material to show it.
  if (Material* m = pictureMaterial(actualPoint_)) {
    m->textures["_SecondTex"] = CanvasCatalog[newCanvas];
  }
  store().setInt(compositionKey(keys::kCanvasCode, c), newCanvas);
  (*allCompositions)[c].Canvas = newCanvas;
}

bool Gallery::replaceItem(std::array<Ref<Object>, kStations>& onScene,
                          const std::vector<Ref<Object>>& catalog,
                          const std::vector<Ref<Object>>& points, const char* key, const char* kind,
                          int code) {
  const int c = actualComposition_, p = actualPoint_;
  if (c < 0 || c >= compositionCount() || p >= static_cast<int>(points.size())) return false;
  // The code is checked before anything is touched, so a refused item leaves the old one hanging
  // and the store unchanged. The callers update the list only on true.
  if (code < 0 || code >= static_cast<int>(catalog.size())) {
    logWarning(std::string("Gallery: there is no ") + kind + " " + std::to_string(code));
    return false;
  }
  if (Object* old = onScene[p].get()) {
    old->setActive(false);
    old->destroy();
  }
  store().setInt(compositionKey(key, c), code);
  Object* item = scene().instantiate(*catalog[code]);
  placeAt(*item, *points[p]);
  onScene[p] = item;
  return true;
}

void Gallery::ChangeFrame(int newFrame) {
  if (replaceItem(FrameOnScene, FrameCatalog, FramePoint, keys::kFrameCode, "frame", newFrame)) {
    (*allCompositions)[actualComposition_].Frame = newFrame;
  }
}

void Gallery::ChangeDecor(int newDecor) {
  if (replaceItem(DecorOnScene, DecorCatalog, DecorPoint, keys::kDecorCode, "decoration",
                  newDecor)) {
    (*allCompositions)[actualComposition_].Decor = newDecor;
  }
}

void Gallery::RemoveComposition() {
  const int k = compositionCount();
  if (actualComposition_ < 0 || actualComposition_ >= k) return;
  Store& st = store();
  std::vector<Composition>& list = *allCompositions;
  // This must be active before NextPicture runs below, which tests it.
  Removing->setActive(true);
  // Later compositions move down one slot, in rising order, because an entry refers to its text by
  // key and slot a + 1 must still hold its own text when copied. Removing 1 of 4 copies slot 2 to
  // 1, then 3 to 2; the reverse order would overwrite slot 2 before it was copied.
  for (int a = actualComposition_; a <= k - 2; ++a) {
    list[a] = list[a + 1];
    list[a].SetCompositionInPrefs(a);
  }
  // After the shift the last slot is a duplicate, or the removed entry itself if that was last.
  // Its picture key has to go, or the slot would still count as used.
  for (const char* kind : {keys::kPictureCode, keys::kLevelCode, keys::kCanvasCode,
                           keys::kFrameCode, keys::kDecorCode}) {
    st.remove(compositionKey(kind, k - 1));
  }
  list.pop_back();
  if (AL) AL->allCompositions = allCompositions;
  if (!list.empty()) {
    clearStation(actualPoint_);
    // Stepping back cancels the advance in NextPicture, so the follower of the removed composition
    // comes into view. Removing index 1 of 4 gives 0, then 1 again; removing index 3 gives 2, then
    // 3, which wraps to 0.
    --actualComposition_;
    NextPicture();
  } else {
    // "Scene" is 0 by now, so the fresh scene opens the main menu.
    scene().loadScene();
  }
  Removing->setActive(false);
}

}  // namespace pindora
