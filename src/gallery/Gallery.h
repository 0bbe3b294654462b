#pragma once
// The gallery: a room with five stations, each with a camera point and a
// place for a picture, its frame and its decoration. The saved compositions
// hang one at a time: whenever the view moves, the composition now in view
// is built afresh at the station now in view, so the five stations serve any
// number of compositions as a ring.

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gallery/Composition.h"
#include "platform/assets.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

class AsyncLoad;
class TempDissapear;
class UniversalLevel;

class Gallery : public Component {
 public:
  static constexpr int kStations = 5;

  std::vector<Ref<Object>> CameraPoint;
  std::vector<Ref<Object>> PicturePoint;
  std::vector<Ref<Object>> FramePoint;
  std::vector<Ref<Object>> DecorPoint;

  // The composition in view, as a list index, and the station in view.
  int actualComposition() const { return actualComposition_; }
  int actualPoint() const { return actualPoint_; }

  // The loader's list itself, taken when the gallery is created.
  std::shared_ptr<std::vector<Composition>> allCompositions;
  Ref<Object> GalleryCamera;

 private:
  // What hangs at each station; empty where nothing hangs.
  std::array<Ref<Object>, kStations> PictureOnScene;
  std::array<Ref<Object>, kStations> FrameOnScene;
  std::array<Ref<Object>, kStations> DecorOnScene;

 public:
  std::vector<Ref<Object>> FrameCatalog;
  std::vector<Ref<Object>> DecorCatalog;
  std::vector<TexturePtr> CanvasCatalog;
  // The picture template; its child "Picture" shows the composition.
  Ref<Object> CanvObject;
  // Only to fill levelMat when the scene leaves it empty.
  Ref<UniversalLevel> UL;
  // One per level index; its "_LineTex" is that level's line art.
  std::vector<MaterialPtr> levelMat;
  Ref<TempDissapear> TD;

 private:
  Ref<AsyncLoad> AL;

 public:
  // Active only while a removal runs.
  Ref<Object> Removing;

  // Called once when the gallery is first shown: hangs compositions 0 to 4
  // at stations 0 to 4.
  void onCreate() override;
  // The camera glides to the station in view.
  void onUpdate() override;

  void NextPicture();
  void PreviousPicture();
  // The next canvas of the catalogue, or a given one, for the composition
  // in view.
  void ChangeCanvas();
  void ChangeCanvas(int newCanvas);
  void ChangeFrame(int newFrame);
  void ChangeDecor(int newDecor);
  // Removes the composition in view and closes the gap in the store; the
  // last one removed reloads the scene into the main menu.
  void RemoveComposition();

  int compositionCount() const;
  // What hangs at station p, for tests and the shop.
  Object* pictureAt(int p) const { return PictureOnScene[p].get(); }
  Object* frameAt(int p) const { return FrameOnScene[p].get(); }
  Object* decorAt(int p) const { return DecorOnScene[p].get(); }

 private:
  void PlaceComposition();
  void clearStation(int p);
  // Hangs item code of catalog at the station in view in place of the old
  // one and stores the code under key; false, with a log line, for a code
  // outside the catalogue.
  bool replaceItem(std::array<Ref<Object>, kStations>& onScene,
                   const std::vector<Ref<Object>>& catalog, const std::vector<Ref<Object>>& points,
                   const char* key, const char* kind, int code);
  // A stored code as an index into a catalogue of size n: a code outside it
  // shows entry 0, with one log line, and the store is left as it is.
  int catalogueIndex(const char* kind, int code, size_t n, int slot);
  // The material of the picture at station p, or null.
  Material* pictureMaterial(int p) const;
  Store& store() const;

  int actualComposition_ = 0;
  int actualPoint_ = 0;
  // Problems already logged, so a bad slot is named once, not at every visit.
  std::set<std::string> reported_;
  TexturePtr damaged_;
};

}  // namespace pindora
