// What the player sees, drawn by Mesa's software rasteriser under Xvfb: the
// game's screenshot of a test scene, a texture changed after the first
// frame, and a camera drawing into a texture.

#include <gtest/gtest.h>

#include <array>

#include <sys/wait.h>
#include <chrono>
#include <cmath>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <SDL.h>

#include "backend/Presenter.h"
#include "export/ShareButton.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/png.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

using Pixel = std::function<bool(const Colour&)>;

// Share of the pixels in a box (origin lower left) that satisfy p.
float share(const Texture& image, int x, int y, int w, int h, const Pixel& p) {
  int hits = 0;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) hits += p(image.getPixel(i, j)) ? 1 : 0;
  }
  return static_cast<float>(hits) / (w * h);
}

const Pixel kRed = [](const Colour& c) { return c.r > 0.45f && c.g < 0.2f && c.b < 0.2f; };
const Pixel kGreen = [](const Colour& c) { return c.g > 0.65f && c.r < 0.3f && c.b < 0.5f; };
const Pixel kBlue = [](const Colour& c) { return c.b > 0.85f && c.r < 0.3f && c.g < 0.45f; };
const Pixel kInk = [](const Colour& c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.5f; };
const Pixel kWhite = [](const Colour& c) { return c.r > 0.93f && c.g > 0.93f && c.b > 0.93f; };
const Pixel kOrange = [](const Colour& c) {
  return c.r > 0.9f && c.g > 0.45f && c.g < 0.65f && c.b < 0.35f;
};

void checkGameScreenshot(const Texture& im) {
  // The red box where the camera looks.
  EXPECT_GT(share(im, 620, 340, 40, 40, kRed), 0.99f);
  // The sprite, right way up: green over blue.
  EXPECT_GT(share(im, 221, 480, 40, 40, kGreen), 0.99f);
  EXPECT_GT(share(im, 221, 400, 40, 40, kBlue), 0.99f);
  // The title: glyph pixels and the sky between them.
  float ink = share(im, 500, 615, 280, 60, kInk);
  EXPECT_GT(ink, 0.15f);
  EXPECT_LT(ink, 0.7f);
  // The button with its white label.
  EXPECT_GT(share(im, 490, 60, 60, 50, kOrange), 0.99f);
  float label = share(im, 590, 65, 100, 40, kWhite);
  EXPECT_GT(label, 0.1f);
  EXPECT_LT(label, 0.7f);
  // The price, a text mesh in the world.
  EXPECT_GT(share(im, 1000, 408, 80, 52, kInk), 0.15f);
  // Nothing red far from the box: the camera is not mirrored.
  EXPECT_EQ(share(im, 0, 0, 400, 720, kRed), 0.0f);
}

TEST(Screen, GameScreenshotShowsTheScene) {
  fs::create_directories(BACKEND_TEST_OUT);
  // Desktop GL, and GLES 3.0 as a phone would run the same shaders.
  for (std::string gl : {"", "es"}) {
    SCOPED_TRACE("PINDORA_GL=" + gl);
    std::string shot = std::string(BACKEND_TEST_OUT) + "/screenshot" + gl + ".png";
    fs::remove(shot);
    std::string cmd = "PINDORA_GL='" + gl + "' '" + PINDORA_GAME_EXE + "' --scene '" +
                      BACKEND_TEST_DATA + "/screenshot.json' --frames 3 --screenshot '" + shot +
                      "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string error;
    TexturePtr image = loadPng(shot, &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width(), 1280);
    ASSERT_EQ(image->height(), 720);
    checkGameScreenshot(*image);
  }
}

// Runs the window program through the shell; returns its exit status and
// what it wrote on stderr.
int runGame(const std::string& env, const std::string& args, std::string& said) {
  const std::string err = std::string(BACKEND_TEST_OUT) + "/stderr.txt";
  const std::string cmd =
      env + " '" + PINDORA_GAME_EXE + "' " + args + " --frames 2 2>'" + err + "' >/dev/null";
  const int status = std::system(cmd.c_str());
  std::ifstream in(err);
  said.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every start-up error once aborted (exit 134) with a GL library assertion,
// as SDL was shut down under the live GL context: now it is exit 2 and the
// message, in the window program's own name.
TEST(Screen, StartUpErrorsExitTwoWithTheirMessageOnly) {
  fs::create_directories(BACKEND_TEST_OUT);
  const std::string folder = std::string(BACKEND_TEST_OUT) + "/a-folder";
  fs::create_directories(folder);
  const std::string broken = std::string(BACKEND_TEST_OUT) + "/broken.json";
  std::ofstream(broken) << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
  const struct {
    const char* what;
    std::string args;
    std::string says;
  } cases[] = {
      {"a folder as the store", "--store '" + folder + "'", "it is a folder, not a file"},
      {"a scene with errors", "--scene '" + broken + "'", "unknown component 'Nope'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string said;
    EXPECT_EQ(runGame("SDL_AUDIODRIVER=dummy", c.args, said), 2) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(said.find("pindora-sim"), std::string::npos) << said;
    EXPECT_EQ(said.find("ssert"), std::string::npos) << said;
  }
}

// Without a display the program says so instead of running on a driver
// that shows nothing; asking for that driver by name still works.
TEST(Screen, WithoutADisplayTheProgramSaysSo) {
  fs::create_directories(BACKEND_TEST_OUT);
  std::string said;
  EXPECT_EQ(runGame("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "", said), 2) << said;
  EXPECT_NE(said.find("pindora: no display"), std::string::npos) << said;
  EXPECT_EQ(runGame("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen", "", said), 0)
      << said;
}

// A scene built in code with an orthographic camera that shows a 128 x 128
// white texture as a sprite of 4 x 4 units, so one texel is 720 / 10 / 32 =
// 2.25 screen pixels.
struct DrawnScene {
  MemoryStore store;
  std::unique_ptr<Scene> scene = std::make_unique<Scene>(store);
  TexturePtr picture = std::make_shared<Texture>(128, 128);
  Object* camera = nullptr;

  DrawnScene() {
    picture->setPixels(std::vector<Colour>(128 * 128, Colour::white()));
    picture->upload();
    scene->beginBuild();
    camera = scene->createObject("Camera");
    camera->setPosition({0, 0, -10});
    auto* cam = camera->add<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    cam->background = {0.2f, 0.2f, 0.2f, 1};
    Object* sheet = scene->createObject("Sheet");
    auto* sprite = sheet->add<SpriteRenderer>();
    sprite->sprite = makeSprite(picture, 32);
    scene->finishBuild();
  }
};

struct ScreenFixture : ::testing::Test {
  Presenter presenter;
  void SetUp() override {
    PresenterOptions o;
    o.window.vsync = false;
    o.audio = false;
    std::string error;
    ASSERT_TRUE(presenter.open(o, &error)) << error;
    ASSERT_EQ(presenter.window().drawableWidth(), 1280);
    ASSERT_EQ(presenter.window().drawableHeight(), 720);
  }
  TexturePtr frame(Scene& scene) {
    TexturePtr shot;
    presenter.frame(scene, 1.0f / 60, &shot);
    return shot;
  }
};

// Screen pixel of the centre of texel (x, y) of the sheet.
Vec2 texelOnScreen(int x, int y) {
  float k = 720.0f / 10 * 4 / 128;
  return {640 - 64 * k + (x + 0.5f) * k, 360 - 64 * k + (y + 0.5f) * k};
}

// After a wait of game time, slides its object to the right.
class LateMover : public Component {
 public:
  float after = 0.3f;
  bool moved = false;
  void onStart() override { startRoutine(run()); }
  Routine run() {
    co_await WaitSeconds{after};
    object().setPosition(object().position() + Vec3(3, 0, 0));
    moved = true;
  }
};
PINDORA_TEST_COMPONENT(LateMover) {}

TEST_F(ScreenFixture, ScreenStillFramesAreNotDrawnAgain) {
  DrawnScene s;
  Object* sheet = s.scene->find("Sheet");
  ASSERT_TRUE(sheet);
  auto step = [&] {
    presenter.frame(*s.scene, 1.0f / 60);
    return presenter.drewLastFrame();
  };
  EXPECT_TRUE(step());
  EXPECT_FALSE(step()) << "nothing changed";
  EXPECT_FALSE(step());
  const uint64_t swaps = presenter.stats().swaps;

  sheet->setPosition({0.5f, 0, 0});
  EXPECT_TRUE(step()) << "a moved object";
  EXPECT_FALSE(step());
  s.picture->setPixels(0, 0, 4, 4, std::vector<Colour>(16, {0.9f, 0.1f, 0.1f, 1}));
  EXPECT_FALSE(step()) << "written but not uploaded shows nothing new";
  s.picture->upload();
  EXPECT_TRUE(step()) << "an uploaded texture";
  EXPECT_EQ(presenter.stats().swaps, swaps + 2);

  // A hidden window draws nothing, whatever changes; shown again, it draws.
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  SDL_HideWindow(w);
  sheet->setPosition({-0.5f, 0, 0});
  EXPECT_FALSE(step());
  EXPECT_FALSE(step());
  SDL_ShowWindow(w);
  EXPECT_TRUE(step());

  // A frame asked for (a capture) is drawn even when nothing changed.
  TexturePtr shot = frame(*s.scene);
  EXPECT_TRUE(presenter.drewLastFrame());
  // The sheet spans 288 pixels about the middle, 72 a unit: half a unit left.
  EXPECT_TRUE(kWhite(shot->getPixel(640 - 144 - 26, 360)));
  EXPECT_FALSE(kWhite(shot->getPixel(640 + 144 - 10, 360)));
}

TEST_F(ScreenFixture, ScreenIdleLoopWaitsYetKeepsGameTime) {
  DrawnScene s;
  Object* sheet = s.scene->find("Sheet");
  auto* mover = sheet->add<LateMover>();
  const PresenterStats before = presenter.stats();
  const double t0 = SDL_GetTicks64() / 1000.0;
  int afterMove = 0;
  presenter.run(*s.scene, [&] {
    // A few frames past the move, or a safety stop.
    if (mover->moved) ++afterMove;
    return afterMove < 5 && SDL_GetTicks64() / 1000.0 - t0 < 10;
  });
  ASSERT_TRUE(mover->moved) << "the routine's wait ran out while the screen stood still";
  EXPECT_GE(s.scene->time(), mover->after);
  const PresenterStats after = presenter.stats();
  // The first picture and the moved one; the still frames between are
  // stepped but not drawn.
  EXPECT_EQ(after.swaps - before.swaps, 2u);
  EXPECT_GT(after.frames - before.frames, after.swaps - before.swaps);
  TexturePtr shot = frame(*s.scene);
  // Three units (216 pixels) to the right.
  EXPECT_TRUE(kWhite(shot->getPixel(640 + 216 + 134, 360)));
  EXPECT_FALSE(kWhite(shot->getPixel(640 - 144 + 10, 360)));
}

TEST_F(ScreenFixture, ScreenOutlinesStayWholePastTheStencilsRange) {
  // Each outline marks its silhouette in the stencil with a value of its
  // own; the 256th must start over on a clean stencil, not reuse the 255th's
  // value and lose its band where that silhouette lies.
  DrawnScene s;
  auto cube = std::make_shared<Mesh>();
  cube->name = "cube";
  cube->bounds.size = {1, 1, 1};
  s.scene->beginBuild();
  auto outlined = [&](Vec3 at) {
    Object* o = s.scene->createObject("Box");
    o->setPosition(at);
    o->add<MeshRenderer>()->mesh = cube;
    auto* outline = o->add<Outline>();
    outline->colour = {0, 1, 0, 1};
    outline->width = 20;
  };
  for (int i = 0; i < 254; ++i) outlined({-7, 4.5f, 0});
  // Below the sheet, which would cover their bands.
  outlined({1.05f, -3, -0.5f});  // the 255th, right of the 256th
  outlined({0, -3, -1});         // the 256th, in front
  s.scene->finishBuild();
  TexturePtr shot = frame(*s.scene);
  // The 256th's band to its right, over the 255th's left edge (a unit is
  // 72 pixels: the corners grow along the diagonals, so the band runs from
  // 676 to about 690; the 255th starts at 680).
  const int y = 360 - 3 * 72;
  EXPECT_TRUE(kGreen(shot->getPixel(685, y)));
  EXPECT_TRUE(kGreen(shot->getPixel(640 - 36 - 9, y))) << "and to its left";
  EXPECT_FALSE(kGreen(shot->getPixel(640, y))) << "not over its own face";
}

TEST_F(ScreenFixture, ScreenTextureBlockWriteShowsInTheNextFrame) {
  DrawnScene s;
  TexturePtr first = frame(*s.scene);
  Vec2 inside = texelOnScreen(80, 20), outside = texelOnScreen(20, 100);
  EXPECT_TRUE(kWhite(first->getPixel(inside.x, inside.y)));
  uint64_t before = presenter.renderer().textures().uploadedBytes();

  // Two writes in one frame go up together, as one rectangle, only once.
  s.picture->setPixels(70, 10, 20, 20, std::vector<Colour>(400, {0.9f, 0.1f, 0.1f, 1}));
  s.picture->upload();
  s.picture->setPixels(76, 16, 8, 8, std::vector<Colour>(64, {0.1f, 0.1f, 0.9f, 1}));
  s.picture->upload();
  TexturePtr second = frame(*s.scene);
  EXPECT_TRUE(kBlue(second->getPixel(inside.x, inside.y)));
  Vec2 red = texelOnScreen(72, 12);
  EXPECT_TRUE(kRed(second->getPixel(red.x, red.y)));
  EXPECT_TRUE(kWhite(second->getPixel(outside.x, outside.y)));
  EXPECT_EQ(presenter.renderer().textures().uploadedBytes() - before, 20u * 20 * 4);

  // Written but not uploaded: not shown yet.
  s.picture->setPixels(10, 90, 20, 20, std::vector<Colour>(400, {0.9f, 0.1f, 0.1f, 1}));
  TexturePtr third = frame(*s.scene);
  EXPECT_TRUE(kWhite(third->getPixel(outside.x, outside.y)));
  EXPECT_EQ(presenter.renderer().textures().uploadedBytes() - before, 20u * 20 * 4);
  s.picture->upload();
  TexturePtr fourth = frame(*s.scene);
  EXPECT_TRUE(kRed(fourth->getPixel(outside.x, outside.y)));
}

TEST_F(ScreenFixture, ScreenCameraDrawsIntoItsTargetTexture) {
  DrawnScene s;
  s.picture->setPixels(0, 0, 128, 128, std::vector<Colour>(128 * 128, {0.9f, 0.1f, 0.1f, 1}));
  s.picture->upload();
  // A second camera, off to the right of the sheet, drawing into a texture.
  s.scene->beginBuild();
  Object* o = s.scene->createObject("Snapshot");
  o->setPosition({3, 0, -10});
  auto* cam = o->add<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 2;
  cam->background = {0.1f, 0.8f, 0.1f, 1};
  cam->targetTexture = std::make_shared<Texture>(64, 32, TextureFormat::RGB8);
  s.scene->finishBuild();
  frame(*s.scene);
  const Texture& t = *cam->targetTexture;
  // Its view: the sheet's right edge at x = 2 is a quarter in from the left.
  EXPECT_TRUE(kRed(t.getPixel(4, 16)));
  EXPECT_TRUE(kGreen(t.getPixel(40, 16)));
  EXPECT_TRUE(kGreen(t.getPixel(60, 2)));
}

TexturePtr solid(int w, int h, std::function<Colour(int, int)> at) {
  auto t = std::make_shared<Texture>(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) t->setPixel(x, y, at(x, y));
  }
  t->upload();
  return t;
}

bool near(const Colour& a, const Colour& b) {
  return std::fabs(a.r - b.r) < 0.03f && std::fabs(a.g - b.g) < 0.03f &&
         std::fabs(a.b - b.b) < 0.03f;
}

// The share button under the real renderer: the screenshot camera draws
// only while a shot is taken, the shot holds the watermark, and the screen
// shows the watermark only for the frames between the press and the capture.
TEST_F(ScreenFixture, ScreenShareShotHoldsTheWatermark) {
  DrawnScene s;
  s.picture->setPixels(0, 0, 128, 128, std::vector<Colour>(128 * 128, {0.9f, 0.1f, 0.1f, 1}));
  s.picture->upload();
  HeadlessServices services;
  const fs::path out = fs::path(BACKEND_TEST_OUT) / "share";
  fs::remove_all(out);
  services.services.folders.cache = out.string();
  s.scene->setServices(&services.services);
  s.scene->beginBuild();
  Object* c = s.scene->createObject("ShotCamera");
  c->setPosition({0, 0, -10});
  auto* cam = c->add<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 3;
  cam->background = {0.1f, 0.1f, 0.9f, 1};
  cam->targetTexture = std::make_shared<Texture>(96, 64, TextureFormat::RGB8);
  // A green square in front of the sheet's centre, seen by both cameras.
  Object* mark = s.scene->createObject("Watermark");
  mark->setActive(false);
  mark->setPosition({0, 0, -1});
  auto* sprite = mark->add<SpriteRenderer>();
  sprite->sprite = makeSprite(solid(16, 16,
                                    [](int, int) {
                                      return Colour{0.1f, 0.8f, 0.1f, 1};
                                    }),
                              16);
  auto* button = s.scene->createObject("ShareShot")->add<ShareButton>();
  button->SSCam = cam;
  button->RT = cam->targetTexture;
  button->Watermark = mark;
  s.scene->finishBuild();

  const Vec2 centre{640, 360};
  EXPECT_TRUE(kRed(frame(*s.scene)->getPixel(centre.x, centre.y)));
  button->ShareButtonClick();
  EXPECT_TRUE(kGreen(frame(*s.scene)->getPixel(centre.x, centre.y)));
  EXPECT_TRUE(services.shareSheet.shares.empty());
  EXPECT_TRUE(kGreen(frame(*s.scene)->getPixel(centre.x, centre.y)));
  ASSERT_EQ(services.shareSheet.shares.size(), 1u);
  EXPECT_TRUE(kRed(frame(*s.scene)->getPixel(centre.x, centre.y)));
  EXPECT_FALSE(cam->enabled());

  std::string error;
  TexturePtr shot = loadPng(services.shareSheet.shares[0].file, &error);
  ASSERT_TRUE(shot) << error;
  EXPECT_EQ(services.shareSheet.shares[0].file, (out / "PhotoScore.png").string());
  EXPECT_EQ(shot->format(), TextureFormat::RGB8);
  EXPECT_EQ(shot->width(), 96);
  EXPECT_EQ(shot->height(), 64);
  // One world unit is 64 / 6 pixels: the 1-unit watermark in the middle on
  // the 4-unit sheet, the camera's background beyond the sheet.
  EXPECT_TRUE(kGreen(shot->getPixel(48, 32)));
  EXPECT_TRUE(kRed(shot->getPixel(48, 50)));
  EXPECT_TRUE(kBlue(shot->getPixel(2, 2)));
}

TEST_F(ScreenFixture, ScreenShadersCombineTheirSlots) {
  const Colour red{1, 0, 0, 1}, blue{0, 0, 1, 1}, black{0, 0, 0, 1}, clear{0, 0, 0, 0};
  const Colour canvas{0.8f, 0.8f, 0.6f, 1};
  auto any = [](Colour c) { return [c](int, int) { return c; }; };
  struct Probe {
    float u;  // across the quad, 0 left to 1 right
    Colour expected;
  };
  struct Case {
    std::string shader;
    Colour colour;
    std::map<std::string, TexturePtr> slots;
    bool lit;
    std::vector<Probe> probes;
  };
  const std::vector<Case> cases = {
      {"Default",
       {1, 0.5f, 0.5f, 1},
       {{"_MainTex", solid(4, 4, any({0.5f, 1, 1, 1}))}},
       false,
       {{0.5f, {0.5f, 0.5f, 0.5f, 1}}}},
      {"Strip",
       Colour::white(),
       {{"_SecondTex", solid(2, 1, [&](int x, int) { return x == 0 ? red : blue; })}},
       false,
       {{0.1f, red}, {0.9f, blue}}},
      {"GalleryPicture",
       Colour::white(),
       {{"_SecondTex", solid(4, 4, any(canvas))},
        {"_MainTex", solid(8, 8, [&](int x, int) { return x < 4 ? Colour::white() : blue; })},
        {"_LineTex", solid(9, 9, [&](int x, int) { return x == 4 ? black : clear; })}},
       false,
       {{0.2f, canvas}, {0.5f, black}, {0.8f, {0, 0, 0.6f, 1}}}},
      {"Gray", red, {}, false, {{0.5f, {0.64f, 0.64f, 0.64f, 1}}}},
      {"Unlit", {0.2f, 0.7f, 0.3f, 1}, {}, true, {{0.5f, {0.2f, 0.7f, 0.3f, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    DrawnScene s;
    s.scene->beginBuild();
    // An 8 x 8 quad in front of the sheet, 576 screen pixels wide.
    Object* o = s.scene->createObject("Quad");
    o->setPosition({0, 0, -1});
    o->setLocalScale({8, 8, 1});
    auto* r = o->add<MeshRenderer>();
    r->mesh = std::make_shared<Mesh>();
    r->mesh->name = "quad";
    r->lit = c.lit;
    r->material = std::make_shared<Material>();
    r->material->shader = c.shader;
    r->material->colour = c.colour;
    r->material->textures = c.slots;
    s.scene->finishBuild();
    TexturePtr shot = frame(*s.scene);
    for (const Probe& p : c.probes) {
      Colour got = shot->getPixel(static_cast<int>(640 - 288 + p.u * 576), 360);
      EXPECT_TRUE(near(got, p.expected))
          << "at u " << p.u << ": " << got.r << " " << got.g << " " << got.b;
    }
  }
}

void pushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void pushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

TEST_F(ScreenFixture, ScreenOneWordOrAButtonsLabelIsNeverBrokenOnlySetSmaller) {
  // A balance of five digits in a box made for four once broke onto two lines,
  // and "Toutes les images" filled its button in two.
  DrawnScene s;
  s.scene->beginBuild();
  Object* ui = s.scene->createObject("Interface");
  ui->add<UiCanvas>();
  auto label = [&](const std::string& text, float x) {
    auto* t = s.scene->createObject(text, ui)->add<UiText>();
    t->anchorMin = t->anchorMax = t->pivot = {0, 0};
    t->position = {x, 300};
    t->size = {120, 70};
    t->text = text;
    t->fontSize = 36;
    t->colour = {1, 0, 0, 1};
  };
  label("108000000", 100);
  label("two words", 600);
  auto* button = s.scene->createObject("Button", ui)->add<UiButton>();
  button->anchorMin = button->anchorMax = button->pivot = {0, 0};
  button->position = {900, 300};
  button->size = {160, 70};
  button->cornerRadius = 30;
  button->colour = Colour::white();
  auto* onButton = s.scene->createObject("Label", &button->object())->add<UiText>();
  onButton->anchorMin = {0, 0};
  onButton->anchorMax = {1, 1};
  onButton->size = {0, 0};
  onButton->text = "two words";
  onButton->fontSize = 36;
  onButton->colour = {1, 0, 0, 1};
  s.scene->finishBuild();
  TexturePtr shot = frame(*s.scene);
  // The red ink's rows and columns around each box (rows from the bottom).
  auto ink = [&](int x0, int x1) {
    int top = -1, bottom = 720, left = 1280, right = -1;
    for (int y = 0; y < 720; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Colour c = shot->getPixel(x, y);
        if (c.r > 0.6f && c.g < 0.3f) {
          top = std::max(top, y), bottom = std::min(bottom, y);
          left = std::min(left, x), right = std::max(right, x);
        }
      }
    }
    return std::array<int, 4>{left, right, bottom, top};
  };
  const auto number = ink(0, 500);
  ASSERT_GE(number[1], 0) << "the number is drawn";
  EXPECT_LT(number[3] - number[2], 40) << "on one line";
  EXPECT_GE(number[0], 100);
  EXPECT_LE(number[1], 220) << "inside its box";
  const auto words = ink(500, 850);
  ASSERT_GE(words[1], 0);
  EXPECT_GT(words[3] - words[2], 45) << "words still wrap at spaces";
  const auto onButtonInk = ink(850, 1280);
  ASSERT_GE(onButtonInk[1], 0) << "the label is drawn";
  EXPECT_LT(onButtonInk[3] - onButtonInk[2], 40) << "on one line";
  EXPECT_GE(onButtonInk[0], 907) << "clear of the rounded end";
  EXPECT_LE(onButtonInk[1], 1053) << "clear of the rounded end";
}

TEST_F(ScreenFixture, ScreenClicksAndEscReachTheButtons) {
  DrawnScene s;
  UiPointerRouter router;
  s.scene->setPointerRouter(&router);
  s.scene->beginBuild();
  Object* sound = s.scene->createObject("Sound");
  auto* source = sound->add<AudioSource>();
  Object* ui = s.scene->createObject("Interface");
  ui->add<UiCanvas>();
  // A button in the lower left corner, 200 x 100 reference pixels.
  Object* o = s.scene->createObject("Back", ui);
  o->setTag("Back");
  auto* button = o->add<UiButton>();
  button->anchorMin = button->anchorMax = button->pivot = {0, 0};
  button->size = {200, 100};
  button->raycastTarget = true;
  button->onClick.push_back({sound, "AudioSource", "Play", 0, false});
  s.scene->finishBuild();

  // Window rows count from the top: (100, 670) is inside the button.
  frame(*s.scene);
  pushMouse(SDL_MOUSEBUTTONDOWN, 100, 670);
  pushMouse(SDL_MOUSEBUTTONUP, 100, 670);
  frame(*s.scene);
  EXPECT_TRUE(button->pressed()) << "a click within one frame still shows the press";
  frame(*s.scene);
  EXPECT_EQ(source->playCount(), 1u);

  // A quick double click whose first release and second press fall in one
  // frame is two clicks, not one press held throughout.
  pushMouse(SDL_MOUSEBUTTONDOWN, 100, 670);
  frame(*s.scene);
  pushMouse(SDL_MOUSEBUTTONUP, 100, 670);
  pushMouse(SDL_MOUSEBUTTONDOWN, 100, 670);
  frame(*s.scene);
  EXPECT_EQ(source->playCount(), 2u);
  frame(*s.scene);
  EXPECT_TRUE(button->pressed()) << "the second press comes the frame after";
  pushMouse(SDL_MOUSEBUTTONUP, 100, 670);
  frame(*s.scene);
  EXPECT_EQ(source->playCount(), 3u);

  // Outside the button nothing happens.
  pushMouse(SDL_MOUSEBUTTONDOWN, 600, 300);
  frame(*s.scene);
  pushMouse(SDL_MOUSEBUTTONUP, 600, 300);
  frame(*s.scene);
  EXPECT_EQ(source->playCount(), 3u);

  pushKey(SDLK_ESCAPE);
  frame(*s.scene);
  EXPECT_EQ(source->playCount(), 4u);

  // Ctrl+Z clicks the button tagged "Undo", and a plain Z nothing.
  o->setTag("Undo");
  pushKey(SDLK_z);
  frame(*s.scene);
  EXPECT_EQ(source->playCount(), 4u);
  pushKey(SDLK_z, KMOD_LCTRL);
  frame(*s.scene);
  EXPECT_EQ(source->playCount(), 5u);
  o->setTag("Back");

  // F12 saves what is on screen into the pictures folder, by the same road
  // as the picture save: through the private folder, announced.
  HeadlessServices services;
  fs::path out = fs::path(BACKEND_TEST_OUT) / "f12";
  fs::remove_all(out);
  services.services.folders.data = (out / "data").string();
  services.services.folders.pictures = (out / "Pictures" / "Pindora").string();
  s.scene->setServices(&services.services);
  // Named after the day it was taken, by the game's clock.
  auto today = [&] { return fileTimeStamp(services.services.clock->now()).substr(0, 10); };
  const std::string before = today();
  pushKey(SDLK_F12);
  frame(*s.scene);
  const std::string after = today();
  ASSERT_EQ(services.mediaIndex.files.size(), 1u);
  const fs::path shot = services.mediaIndex.files[0];
  EXPECT_EQ(shot.parent_path(), out / "Pictures" / "Pindora");
  const std::string name = shot.filename().string();
  EXPECT_TRUE(name.rfind("Screenshot" + before, 0) == 0 || name.rfind("Screenshot" + after, 0) == 0)
      << shot;
  std::string error;
  TexturePtr saved = loadPng(shot.string(), &error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(saved->width(), 1280);
  Vec2 sheet = texelOnScreen(64, 64);
  EXPECT_TRUE(kWhite(saved->getPixel(sheet.x, sheet.y)));
}

}  // namespace
}  // namespace pindora
