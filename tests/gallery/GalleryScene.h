#pragma once
// A small gallery for the tests: the surviving picture loader, five stations
// along a wall, a picture template, six frames and decorations, four
// canvases, three levels' line art, the interface pause and the shop's menus.
// The builder runs again on every reload; reach objects by path afterwards.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/SceneLoader.h"
#include "flow/WhichScene.h"
#include "gallery/AsyncLoad.h"
#include "gallery/Gallery.h"
#include "gallery/GalleryArrows.h"
#include "gallery/PictureText.h"
#include "gallery/Slicing.h"
#include "gallery/TempDissapear.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/store.h"
#include "support/TestSupport.h"

namespace pindora::test {

// A 4 x 3 picture of one colour, as a picture text.
inline std::string pictureOf(Colour c) {
  Texture t(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) t.setPixel(x, y, c);
  return encodePictureText(t);
}

// The colour of slot n's picture: a different red for every slot.
inline Colour slotColour(int n) {
  return {static_cast<float>(10 + n) / 255.0f, 0.5f, 0.25f, 1};
}

// Writes slot n's picture and level as a save does.
inline void storeComposition(Store& store, int n, int level = 0) {
  store.setText(compositionKey("pictureCode", n), pictureOf(slotColour(n)));
  store.setInt(compositionKey("levelCode", n), level);
}

// Collects log lines while it lives.
struct LogCapture {
  LogCapture() {
    setLogSink([this](LogLevel, const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { setLogSink({}); }
  int count(const std::string& part) const {
    int n = 0;
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
};

struct GalleryScene : SceneFixture {
  static constexpr int kFrames = 6;
  static constexpr int kDecors = 6;
  static constexpr int kCanvases = 4;
  static constexpr int kLevels = 3;
  // Station i stands at x = -kSpacing * i, the wall at z = -5.
  static constexpr float kSpacing = 6;
  // Where the gallery starts: shown at once, or hidden until routed to.
  bool shownAtStart = true;

  GalleryScene() {
    scene->setBuilder([this](Scene& s) {
      build(s);
      return true;
    });
  }

  void start() {
    ASSERT_TRUE(scene->loadInitial());
    frames(1);
  }

  Object* at(const std::string& path) const {
    Object* o = scene->find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  Gallery& gallery() const { return *at("Gallery")->get<Gallery>(); }
  AsyncLoad& loader() const { return *findLoader(*scene); }
  // The composition slot whose picture hangs at station p, read back from
  // its painted texture, or -1 when nothing hangs there.
  int slotShownAt(int p) const {
    Object* pic = gallery().pictureAt(p);
    if (!pic) return -1;
    auto* r = pic->child("Picture")->get<MeshRenderer>();
    TexturePtr t = r->material->texture("_MainTex");
    if (!t || t->width() != 4) return -1;
    return static_cast<int>(std::lround(t->getPixel(0, 0).r * 255.0f)) - 10;
  }
  Material& pictureMaterial(int p) const {
    return *gallery().pictureAt(p)->child("Picture")->get<MeshRenderer>()->material;
  }
  TexturePtr canvas(int i) const { return gallery().CanvasCatalog[i]; }
  TexturePtr lines(int level) const { return gallery().levelMat[level]->texture("_LineTex"); }

 private:
  void build(Scene& s) {
    Object* loader = s.createObject("Loader");
    loader->setTag("LoadPictures");
    loader->add<AsyncLoad>();

    Object* flow = s.createObject("Flow");
    flow->setTag("WhichScene");
    auto* which = flow->add<WhichScene>();
    flow->add<SceneLoader>();
    Object* menu = s.createObject("Menu");
    Object* firstCam = s.createObject("FirstCam");
    Object* play = s.createObject("GamePlay");
    Object* chooser = s.createObject("ChooseLevel");

    Object* root = s.createObject("Gallery");
    root->setActive(false);
    auto* camera = s.createObject("Camera", root);
    camera->add<Camera>();
    camera->setPosition({0, 1.6f, 0});
    camera->setEulerAngles({0, 180, 0});
    auto* g = root->add<Gallery>();
    g->GalleryCamera = camera;
    Object* points = s.createObject("Points", root);
    for (int i = 0; i < Gallery::kStations; ++i) {
      const float x = -kSpacing * i;
      auto point = [&](const char* kind, Vec3 at) {
        Object* o = s.createObject(kind + std::to_string(i), points);
        o->setPosition(at);
        o->setEulerAngles({0, 180, 0});
        return o;
      };
      g->CameraPoint.push_back(point("Camera", {x, 1.6f, 0}));
      g->PicturePoint.push_back(point("Picture", {x, 1.8f, -5}));
      g->FramePoint.push_back(point("Frame", {x, 1.8f, -5}));
      g->DecorPoint.push_back(point("Decor", {x - 2, 0, -4.5f}));
    }
    Object* templates = s.createObject("Templates", root);
    templates->setActive(false);
    Object* canv = s.createObject("Canvas", templates);
    Object* face = s.createObject("Picture", canv);
    auto* r = face->add<MeshRenderer>();
    r->material = std::make_shared<Material>();
    r->material->shader = "GalleryPicture";
    s.createObject("Damaged", canv)->setActive(false);
    g->CanvObject = canv;
    for (int i = 0; i < kFrames; ++i) {
      g->FrameCatalog.push_back(s.createObject("Frame " + std::to_string(i), templates));
    }
    for (int i = 0; i < kDecors; ++i) {
      g->DecorCatalog.push_back(s.createObject("Decor " + std::to_string(i), templates));
    }
    for (int i = 0; i < kCanvases; ++i) {
      auto t = std::make_shared<Texture>(2, 2);
      t->setName("canvas " + std::to_string(i));
      g->CanvasCatalog.push_back(t);
    }
    for (int i = 0; i < kLevels; ++i) {
      auto m = std::make_shared<Material>();
      auto t = std::make_shared<Texture>(2, 2);
      t->setName("lines " + std::to_string(i));
      m->textures["_LineTex"] = t;
      g->levelMat.push_back(m);
    }
    Object* removing = s.createObject("Removing", root);
    removing->setActive(false);
    g->Removing = removing;

    Object* canvasUi = s.createObject("Interface", root);
    Object* buttons = s.createObject("Buttons", canvasUi);
    Object* frames = s.createObject("Frames", canvasUi);
    Object* decor = s.createObject("Decor", canvasUi);
    frames->setActive(false);
    decor->setActive(false);
    auto* td = root->add<TempDissapear>();
    td->setEnabled(false);
    td->Canv = canvasUi;
    td->Buttons = buttons;
    td->Frames = frames;
    td->Decor = decor;
    g->TD = td;
    auto* slicing = root->add<Slicing>();
    slicing->Cam = camera;
    slicing->Gllry = g;
    auto* arrows = root->add<GalleryArrows>();
    arrows->Gllry = g;
    arrows->PreviousButton = s.createObject("Previous", canvasUi);
    arrows->NextButton = s.createObject("Next", canvasUi);

    which->MainMenu = menu;
    which->FirstCam = firstCam;
    which->GamePlay = play;
    which->Gallery = root;
    which->ChooseLevel = chooser;
    if (shownAtStart) root->setActive(true);
    if (extra) extra(s);
  }

 public:
  // Extra objects a test wants, added after the rest.
  std::function<void(Scene&)> extra;
};

}  // namespace pindora::test
