// Drawing only what changed must leave the picture drawing everything would:
// the damage of two recorded frames, and under Xvfb runs of frames (a scene
// of paint, cards moving, a fade and a resize; the game played by its bot)
// drawn in part and whole, pixel for pixel.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <iostream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "app/Autoplay.h"
#include "app/Runner.h"
#include "backend/Damage.h"
#include "backend/GlTextures.h"
#include "backend/Presenter.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"

// Last: X's macros (None, Status) would clash with the game's names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pindora {
namespace {

int64_t area(const std::vector<Rect>& rects) {
  int64_t a = 0;
  for (const Rect& r : rects) a += static_cast<int64_t>(r.width) * r.height;
  return a;
}

bool covers(const std::vector<Rect>& rects, const Rect& want) {
  for (const Rect& r : rects) {
    if (r.intersected(want) == want) return true;
  }
  return false;
}

// A list of quads, each with its bounds, colour and texture.
struct Quad {
  Quad(Rect b, float c = 1, TexturePtr t = nullptr, bool m = false)
      : bounds(b), colour(c), texture(std::move(t)), mapped(m) {}
  Rect bounds;
  float colour;
  TexturePtr texture;
  bool mapped;  // the texture's (0..1) spans the bounds
};

DrawList listOf(const std::vector<Quad>& quads, int width = 1000, int height = 1000) {
  DrawList l;
  l.viewport(width, height);
  l.clear(GL_DEPTH_BUFFER_BIT);
  l.program(7);
  for (const Quad& q : quads) {
    l.uniform(1, Vec4(q.colour));
    if (q.texture) l.texture(0, q.texture);
    l.bounds(q.bounds);
    if (q.mapped) {
      // uv to pixels of the bounds, then to clip space.
      Mat4 m(1);
      m = glm::translate(m, Vec3(-1, -1, 0));
      m = glm::scale(m, Vec3(2.0f / width, 2.0f / height, 1));
      m = glm::translate(m, Vec3(q.bounds.x, q.bounds.y, 0));
      m = glm::scale(m, Vec3(q.bounds.width, q.bounds.height, 1));
      l.uvMap(1, m);
    }
    l.drawQuad();
  }
  return l;
}

const Damage::Uploaded kNothingUploaded = [](const TexturePtr&) { return Rect{}; };

TEST(Damage, ChangedDrawsDamageTheirOldAndNewPlaces) {
  const Rect a{10, 10, 100, 100}, b{500, 500, 50, 50}, moved{700, 100, 50, 50};
  std::vector<Rect> out;
  // The same frame: nothing to draw.
  ASSERT_TRUE(
      Damage::between(listOf({{a}, {b}}), listOf({{a}, {b}}), 1000, 1000, kNothingUploaded, out));
  EXPECT_TRUE(out.empty());
  // One quad moves: where it was and where it is, not the other.
  ASSERT_TRUE(Damage::between(listOf({{a}, {b}}), listOf({{a}, {moved}}), 1000, 1000,
                              kNothingUploaded, out));
  EXPECT_TRUE(covers(out, b));
  EXPECT_TRUE(covers(out, moved));
  EXPECT_FALSE(covers(out, a));
  // A colour change, a quad added, a quad gone: each damages its bounds.
  struct Case {
    std::vector<Quad> before, after;
    Rect want;
  } cases[] = {
      {{{a}, {b}}, {{a}, {b, 0.5f}}, b},
      {{{a}}, {{a}, {b}}, b},
      {{{a}, {b}}, {{b}}, a},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(
        Damage::between(listOf(c.before), listOf(c.after), 1000, 1000, kNothingUploaded, out));
    EXPECT_TRUE(covers(out, c.want));
    EXPECT_LE(area(out), static_cast<int64_t>(c.want.width) * c.want.height + 64 * 64);
  }
}

TEST(Damage, SwappedOverlappingDrawsDamageWhereTheyOverlap) {
  // Blending makes order matter: two quads that trade places in the list
  // must be drawn again where they overlap.
  const Rect a{100, 100, 300, 300}, b{200, 200, 300, 300};
  std::vector<Rect> out;
  ASSERT_TRUE(Damage::between(listOf({{a, 1}, {b, 0.5f}}), listOf({{b, 0.5f}, {a, 1}}), 1000, 1000,
                              kNothingUploaded, out));
  EXPECT_TRUE(covers(out, a.intersected(b)));
}

TEST(Damage, ATexturesChangedTexelsDamageOnlyWhereTheyShow) {
  auto t = std::make_shared<Texture>(100, 100);
  const Rect shown{200, 200, 400, 400};  // four pixels a texel
  DrawList before = listOf({{shown, 1, t, true}});
  t->markChanged({10, 20, 5, 5});
  t->upload();
  DrawList after = listOf({{shown, 1, t, true}});
  int calls = 0;
  const Damage::Uploaded uploaded = [&](const TexturePtr& changed) {
    ++calls;
    EXPECT_EQ(changed, t);
    return Rect{10, 20, 5, 5};
  };
  std::vector<Rect> out;
  ASSERT_TRUE(Damage::between(before, after, 1000, 1000, uploaded, out));
  EXPECT_EQ(calls, 1);
  // Texels 10..15 x 20..25 land on 240..260 x 280..300, a texel more each
  // side for the filtering and the margin.
  EXPECT_TRUE(covers(out, {236, 276, 28, 28}));
  EXPECT_LE(area(out), 40 * 40);

  // Without a mapping the whole quad is drawn again.
  DrawList plainBefore = listOf({{shown, 1, t, false}});
  t->markChanged({10, 20, 5, 5});
  t->upload();
  ASSERT_TRUE(
      Damage::between(plainBefore, listOf({{shown, 1, t, false}}), 1000, 1000, uploaded, out));
  EXPECT_TRUE(covers(out, shown));
}

TEST(Damage, FramesDrawingIntoTexturesOrMostOfTheScreenAreDrawnWhole) {
  std::vector<Rect> out;
  DrawList offscreen = listOf({{{0, 0, 10, 10}}});
  offscreen.target(std::make_shared<Texture>(4, 4));
  EXPECT_FALSE(
      Damage::between(listOf({{{0, 0, 10, 10}}}), offscreen, 1000, 1000, kNothingUploaded, out));
  EXPECT_FALSE(Damage::between(listOf({{{0, 0, 1000, 1000}}}), listOf({{{0, 0, 1000, 1000}, 0.5f}}),
                               1000, 1000, kNothingUploaded, out));
}

TEST(Damage, ProjectionBehindTheEyeTakesTheWholeTarget) {
  const Vec3 points[] = {{0, 0, 0}, {1, 1, 0}};
  Mat4 behind(1);
  behind[3][3] = -1;  // w < 0
  EXPECT_EQ(Damage::project(behind, points, 640, 480, 2), (Rect{0, 0, 640, 480}));
  // In front: the pixels the points span, grown and held to the target.
  const Rect r = Damage::project(Mat4(1), points, 640, 480, 2);
  EXPECT_EQ(r, (Rect{318, 238, 322, 242}));
}

TEST(Damage, MergingKeepsEveryPixelAndAFewRectangles) {
  std::vector<Rect> rects;
  for (int i = 0; i < 20; ++i) rects.push_back({i * 45, (i * 97) % 700, 30, 30});
  const std::vector<Rect> before = rects;
  Damage::merge(rects, 6);
  EXPECT_LE(rects.size(), 6u);
  for (const Rect& r : before) EXPECT_TRUE(covers(rects, r));
  // Two that touch become one.
  std::vector<Rect> pair = {{0, 0, 100, 100}, {100, 0, 100, 100}};
  Damage::merge(pair, 6);
  EXPECT_EQ(pair, (std::vector<Rect>{{0, 0, 200, 100}}));
}

// Under Xvfb: every frame of a moving scene, drawn in part as the game
// does, against the same frame drawn whole, every draw in full, into a
// fresh buffer.
struct WholeFrame {
  GLuint fbo = 0, colour = 0, depth = 0;
  int width = 0, height = 0;
  DrawList list;
  ~WholeFrame() { release(); }
  void release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colour) glDeleteRenderbuffers(1, &colour);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = colour = depth = 0;
  }
  // Into the window's own back buffer (over the frame drawn in part,
  // already read) instead: a buffer of another format may round blends
  // differently.
  bool intoWindow = false;
  // The scene recorded again with nothing left out, and drawn whole.
  std::vector<uint8_t> draw(Scene& scene, GlRenderer& renderer, int w, int h) {
    if (intoWindow) {
      release();
      width = height = 0;
    } else if (w != width || h != height) {
      release();
      glGenFramebuffers(1, &fbo);
      glGenRenderbuffers(1, &colour);
      glBindRenderbuffer(GL_RENDERBUFFER, colour);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glGenRenderbuffers(1, &depth);
      glBindRenderbuffer(GL_RENDERBUFFER, depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                depth);
      width = w;
      height = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // Garbage where the frame draws nothing would show as a difference.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.setPartialRedraw(false);
    renderer.record(scene, w, h, list);
    renderer.setPartialRedraw(true);
    list.run(renderer.textures(), fbo);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
  }
};

// The number of bytes where a frame drawn in part differs from it drawn
// whole, and where the first lies.
::testing::AssertionResult sameFrame(Scene& scene, Presenter& presenter, WholeFrame& whole,
                                     const Texture& shot, int frame) {
  const int w = shot.width(), h = shot.height();
  const std::vector<uint8_t> want = whole.draw(scene, presenter.renderer(), w, h);
  const uint8_t* got = shot.data();
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] != got[i] && differ++ == 0) first = i / 4;
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "frame " << frame << ": " << differ << " bytes differ, the first at (" << first % w
         << ", " << first / w << ")";
}

// What the window shows, as the X server holds it, against the frame in
// its back buffer: a part left unshown would differ.
::testing::AssertionResult windowShows(Presenter& presenter, int frame) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(presenter.window().handle(), &info) || info.subsystem != SDL_SYSWM_X11)
    return ::testing::AssertionFailure() << "not an X window";
  TexturePtr back = presenter.readScreen();
  const int w = back->width(), h = back->height();
  XImage* im =
      XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, w, h, AllPlanes, ZPixmap);
  if (!im) return ::testing::AssertionFailure() << "the window cannot be read";
  size_t differ = 0;
  int fx = 0, fy = 0;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = back->data() + static_cast<size_t>(h - 1 - y) * w * 4;
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(im, x, y);
      const bool same = ((p >> 16) & 0xff) == row[x * 4] && ((p >> 8) & 0xff) == row[x * 4 + 1] &&
                        (p & 0xff) == row[x * 4 + 2];
      if (!same && differ++ == 0) {
        fx = x;
        fy = y;
      }
    }
  }
  XDestroyImage(im);
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "frame " << frame << ": the window differs from its frame at " << differ
         << " pixels, the first at (" << fx << ", " << fy << ") from the top left";
}

// A texture of a colour with a clear margin of width margin.
TexturePtr card(int w, int h, int margin, Colour c) {
  auto t = std::make_shared<Texture>(w, h);
  for (int y = margin; y < h - margin; ++y) {
    for (int x = margin; x < w - margin; ++x) t->setPixel(x, y, c);
  }
  t->upload();
  return t;
}

// Drawn into an offscreen buffer that is copied to the window whole, or
// straight into the window, which shows the changed parts.
void framesDrawnInPartMatchFramesDrawnWhole(bool intoWindow) {
  Presenter presenter;
  PresenterOptions o;
  o.window.vsync = false;
  o.audio = false;
  o.drawIntoWindow = intoWindow;
  std::string error;
  ASSERT_TRUE(presenter.open(o, &error)) << error;
  // Xvfb's software rasteriser can show parts of the window; SDL's
  // offscreen driver, taken when no X display answers, cannot.
  if (intoWindow && !presenter.window().canShowPart())
    GTEST_SKIP() << "no X window to show parts of";
  ASSERT_EQ(presenter.drawsIntoWindow(), intoWindow);

  MemoryStore store;
  Scene scene(store);
  UiPointerRouter router;
  scene.setPointerRouter(&router);
  scene.beginBuild();
  Object* camera = scene.createObject("Camera");
  camera->setPosition({0, 1, -10});
  camera->add<Camera>()->background = {0.3f, 0.4f, 0.5f, 1};
  // A lit sheet tilted away, seen in perspective, being painted.
  auto paint = std::make_shared<Texture>(256, 256, TextureFormat::RGB8);
  paint->setPixels(std::vector<Colour>(256 * 256, Colour::white()));
  paint->upload();
  Object* sheet = scene.createObject("Sheet");
  sheet->setRotation(glm::angleAxis(glm::radians(-60.0f), Vec3(1, 0, 0)));
  sheet->setLocalScale({0.8f, 1, 0.6f});
  auto* sheetRenderer = sheet->add<MeshRenderer>();
  sheetRenderer->mesh = std::make_shared<Mesh>();
  sheetRenderer->mesh->name = "plane";
  sheetRenderer->mesh->bounds.size = {10, 0, 10};
  sheetRenderer->material = std::make_shared<Material>();
  sheetRenderer->material->setMainTexture(paint);
  // Cards with clear margins that slide over the sheet, one turning.
  std::vector<Object*> cards;
  for (int i = 0; i < 3; ++i) {
    Object* c = scene.createObject("Card");
    c->setPosition({-3.0f + 2.5f * i, 0.5f, -1});
    auto* s = c->add<SpriteRenderer>();
    s->sprite = makeSprite(card(64, 96, 6 + 10 * i, {0.2f * i, 0.8f, 0.3f, 0.7f}), 40);
    s->sortingOrder = i;
    cards.push_back(c);
  }
  // An outlined box that turns.
  Object* box = scene.createObject("Box");
  box->setPosition({2.5f, 2, -2});
  auto* boxRenderer = box->add<MeshRenderer>();
  boxRenderer->mesh = std::make_shared<Mesh>();
  boxRenderer->mesh->name = "cube";
  boxRenderer->mesh->bounds.size = {1, 1, 1};
  auto* outline = box->add<Outline>();
  outline->colour = {1, 0.9f, 0.1f, 1};
  outline->width = 6;
  // The interface: a label that counts, a button, and a fade over it all.
  Object* ui = scene.createObject("Interface");
  ui->add<UiCanvas>();
  Object* labelObject = scene.createObject("Label", ui);
  auto* label = labelObject->add<UiText>();
  label->anchorMin = label->anchorMax = label->pivot = {0, 1};
  label->size = {300, 60};
  label->colour = Colour::white();
  Object* buttonObject = scene.createObject("Button", ui);
  auto* button = buttonObject->add<UiButton>();
  button->anchorMin = button->anchorMax = button->pivot = {1, 0};
  button->size = {200, 90};
  button->cornerRadius = 20;
  button->colour = {0.9f, 0.5f, 0.2f, 1};
  Object* fadeObject = scene.createObject("Fade", ui);
  auto* fade = fadeObject->add<UiImage>();
  fade->anchorMin = {0, 0};
  fade->anchorMax = {1, 1};
  fade->size = {0, 0};
  fade->colour = {0, 0, 0, 1};
  scene.finishBuild();

  WholeFrame whole;
  whole.intoWindow = intoWindow;
  int partial = 0;
  for (int frame = 0; frame < 90; ++frame) {
    if (frame < 20) fade->colour.a = 1 - frame / 20.0f;  // fading in
    if (frame == 20) fadeObject->setActive(false);
    // Strokes of paint, each a small block.
    const int x = 20 + (frame * 7) % 200, y = 30 + (frame * 13) % 190;
    paint->setPixels(x, y, 12, 12, std::vector<Colour>(144, {0.1f + 0.01f * frame, 0.3f, 0.9f, 1}));
    paint->upload();
    for (size_t i = 0; i < cards.size(); ++i) {
      if (frame % 3 == static_cast<int>(i)) {
        cards[i]->setPosition(cards[i]->position() + Vec3(0.15f, 0.05f * i, 0));
      }
    }
    if (frame % 4 == 0) box->setRotation(glm::angleAxis(0.05f * frame, Vec3(0.3f, 1, 0.2f)));
    if (frame % 10 == 0) label->text = "frame " + std::to_string(frame);
    if (frame == 60) {
      SDL_SetWindowSize(presenter.window().handle(), 900, 640);
      for (int i = 0; i < 50 && presenter.window().drawableWidth() != 900; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
      }
      ASSERT_EQ(presenter.window().drawableWidth(), 900) << "the window did not resize";
    }
    TexturePtr shot;
    presenter.frame(scene, 1.0f / 60, &shot);
    partial += presenter.renderer().lastRunWhole() ? 0 : 1;
    ASSERT_TRUE(sameFrame(scene, presenter, whole, *shot, frame));
    if (intoWindow) {
      ASSERT_TRUE(windowShows(presenter, frame));
    }
  }
  // Most frames drew only a part; the fade's and the resize's were whole.
  EXPECT_GT(partial, 50);
}

TEST(ScreenDamage, FramesDrawnInPartMatchFramesDrawnWhole) {
  framesDrawnInPartMatchFramesDrawnWhole(false);
}

TEST(ScreenDamage, FramesDrawnInPartIntoTheWindowMatchFramesDrawnWhole) {
  framesDrawnInPartMatchFramesDrawnWhole(true);
}

// The game itself, from the menu into play with the bot painting: fades,
// cards swinging in, the camera moving, strokes, the cursor; drawn into the
// window, which shows what it drew.
TEST(ScreenDamage, TheGameDrawnInPartMatchesItDrawnWhole) {
  Presenter presenter;
  PresenterOptions o;
  o.window.vsync = false;
  o.audio = false;
  std::string error;
  ASSERT_TRUE(presenter.open(o, &error)) << error;
  RunnerOptions ro;
  ro.seed = 1;
  ro.width = presenter.window().drawableWidth();
  ro.height = presenter.window().drawableHeight();
  Runner runner(ro);
  ASSERT_TRUE(runner.start(std::cerr));
  Scene& scene = runner.scene();
  Autoplay bot(runner);
  presenter.setBeforeStep([&bot](Scene& s) { bot.drive(s); });
  WholeFrame whole;
  int partial = 0, painting = 0, frame = 0;
  // Each frame as the window drew it, against it drawn whole, before the
  // scene moves on.
  ::testing::AssertionResult same = ::testing::AssertionSuccess();
  presenter.setAfterDraw([&](Scene& s) {
    partial += presenter.renderer().lastRunWhole() ? 0 : 1;
    TexturePtr shot = presenter.readScreen();
    if (same) same = sameFrame(s, presenter, whole, *shot, frame);
  });
  whole.intoWindow = presenter.drawsIntoWindow();
  for (; frame < 600 && painting < 200 && same; ++frame) {
    presenter.frame(scene, 1.0f / 60);
    if (presenter.drawsIntoWindow() && frame % 5 == 0) {
      ASSERT_TRUE(windowShows(presenter, frame));
    }
    Object* pressed = scene.pressedObject();
    if (painting || (pressed && pressed->compareTag("Drawing"))) ++painting;
  }
  ASSERT_TRUE(same);
  EXPECT_GE(painting, 200) << "the bot did not paint";
  EXPECT_GT(partial, 100);
}

}  // namespace
}  // namespace pindora
