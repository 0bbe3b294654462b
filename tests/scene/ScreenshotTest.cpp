// The game's own screens as the player sees them, in a wide, a 4 : 3 and a
// large window: the desktop build runs the real scene for a fixed number of
// frames under Xvfb, and a few boxes of its screenshot must show the colours
// the scene gives them. Scripted runs step by a fixed time, so the frames
// repeat; the boxes still leave room for confetti and antialiasing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gallery/PictureText.h"
#include "platform/png.h"
#include "platform/store.h"
#include "platform/texture.h"

namespace pindora {
namespace {

namespace fs = std::filesystem;

using Pixel = std::function<bool(const Colour&)>;

// Near a #rrggbb colour, each channel within tol (out of 255).
Pixel near(unsigned rgb, int tol = 24) {
  return [rgb, tol](const Colour& c) {
    auto close = [tol](float v, unsigned want) {
      return std::fabs(v * 255.0f - static_cast<float>(want)) <= static_cast<float>(tol);
    };
    return close(c.r, (rgb >> 16) & 0xff) && close(c.g, (rgb >> 8) & 0xff) &&
           close(c.b, rgb & 0xff);
  };
}

const Pixel kWhite = [](const Colour& c) { return c.r > 0.93f && c.g > 0.93f && c.b > 0.93f; };
// Paint: clearly coloured, neither paper nor ink.
const Pixel kPainted = [](const Colour& c) {
  const float hi = std::max({c.r, c.g, c.b});
  const float lo = std::min({c.r, c.g, c.b});
  return hi - lo > 0.15f && hi > 0.3f;
};

// Share of the pixels in a box, given from the top left as on screen, that
// satisfy p. The texture's rows run from the bottom.
float share(const Texture& im, int x, int y, int w, int h, const Pixel& p) {
  int hits = 0;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) hits += p(im.getPixel(i, im.height() - 1 - j)) ? 1 : 0;
  }
  return static_cast<float>(hits) / static_cast<float>(w * h);
}

// The window sizes every screen is checked at.
struct Size {
  int width, height;
};
const Size kSizes[] = {{1280, 720}, {800, 600}, {1920, 1080}};

// Where a box laid out for 1280 x 720 lands in another window: the interface
// and the view scale by the smaller ratio and keep their anchor (0 left or
// top, 0.5 centre, 1 right or bottom) in its place.
struct Layout {
  int width, height;
  float scale;
  explicit Layout(Size s)
      : width(s.width), height(s.height), scale(std::min(s.width / 1280.0f, s.height / 720.0f)) {}
  int x(float ref, float anchor) const {
    return static_cast<int>(std::lround(anchor * width + (ref - anchor * 1280) * scale));
  }
  int y(float ref, float anchor) const {
    return static_cast<int>(std::lround(anchor * height + (ref - anchor * 720) * scale));
  }
  int size(float ref) const { return std::max(1, static_cast<int>(std::lround(ref * scale))); }
};

struct Box {
  float x, y, w, h;
  float ax = 0.5f, ay = 0.5f;  // anchor of what the box looks at
};

class Screenshot : public ::testing::TestWithParam<Size> {
 protected:
  // Runs the game for frames frames with the given options and loads its
  // last frame.
  TexturePtr shoot(const std::string& name, const std::string& options, int frames) {
    const Size sz = GetParam();
    fs::create_directories(SCREENSHOT_OUT);
    const std::string shot = std::string(SCREENSHOT_OUT) + "/" + name + "-" +
                             std::to_string(sz.width) + "x" + std::to_string(sz.height) + ".png";
    fs::remove(shot);
    const std::string cmd = "'" + std::string(PINDORA_GAME_EXE) + "' " + options + " --width " +
                            std::to_string(sz.width) + " --height " + std::to_string(sz.height) +
                            " --frames " + std::to_string(frames) + " --screenshot '" + shot + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string error;
    TexturePtr image = loadPng(shot, &error);
    EXPECT_TRUE(image) << shot << ": " << error;
    if (image && (image->width() != sz.width || image->height() != sz.height)) {
      ADD_FAILURE() << shot << " is " << image->width() << " x " << image->height();
      return nullptr;
    }
    return image;
  }

  float at(const Texture& im, Box b, const Pixel& p) const {
    const Layout l(GetParam());
    return share(im, l.x(b.x, b.ax), l.y(b.y, b.ay), l.size(b.w), l.size(b.h), p);
  }
};

TEST_P(Screenshot, Menu) {
  // Past the fade-in from the paper colour.
  TexturePtr im = shoot("menu", "", 120);
  ASSERT_TRUE(im);
  // The red play button, its white label in the middle.
  EXPECT_GT(at(*im, {470, 420, 70, 40}, near(0xd2452a)), 0.95f);
  const float label = at(*im, {580, 415, 120, 50}, kWhite);
  EXPECT_GT(label, 0.1f);
  EXPECT_LT(label, 0.7f);
  // Under it, side by side: the violet chooser button and the green free
  // painting one.
  EXPECT_GT(at(*im, {270, 560, 70, 30}, near(0x5e50d8)), 0.95f);
  EXPECT_GT(at(*im, {660, 560, 40, 30}, near(0x1f8f7a)), 0.95f);
  // The title's ink on the paper.
  const float title = at(*im, {370, 120, 540, 95}, near(0x5a4e7c));
  EXPECT_GT(title, 0.15f);
  EXPECT_LT(title, 0.8f);
  // Quit, a white pill at the lower left corner, and the settings gear at
  // the upper right: both inside the window.
  EXPECT_GT(at(*im, {50, 630, 20, 30, 0, 1}, kWhite), 0.9f);
  EXPECT_GT(at(*im, {1170, 50, 15, 15, 1, 0}, kWhite), 0.9f);
}

TEST_P(Screenshot, PlayScreen) {
  // The bot has tapped play and is rolling colour onto the first stencil.
  TexturePtr im = shoot("play", "--autoplay", 400);
  ASSERT_TRUE(im);
  // Paint on the left of the picture.
  EXPECT_GT(at(*im, {160, 380, 150, 60}, kPainted), 0.9f);
  // The tool button: a violet chip with the roller on it, the name beside.
  EXPECT_GT(at(*im, {866, 645, 6, 10}, near(0x594ccc, 30)), 0.9f);
  EXPECT_GT(at(*im, {1000, 640, 90, 25}, near(0x5a4e7c, 40)), 0.1f);
  // No black pen dot on the button while the roller is in use.
  EXPECT_EQ(at(*im, {840, 610, 320, 80}, near(0x000000, 40)), 0.0f);
  // The white back button and money pill at the top corners.
  EXPECT_GT(at(*im, {40, 35, 20, 20, 0, 0}, kWhite), 0.9f);
  EXPECT_GT(at(*im, {1010, 35, 30, 20, 1, 0}, kWhite), 0.9f);
  // The palette's third column and the panel's right side are in the
  // window, not cut off.
  EXPECT_GT(at(*im, {1100, 280, 30, 30}, kPainted), 0.8f);
  EXPECT_GT(at(*im, {1182, 420, 10, 40}, near(0xf3eee8, 12)), 0.9f);
}

TEST_P(Screenshot, EndScreen) {
  // The picture has turned to face the camera; the end panel is up.
  TexturePtr im = shoot("end", "--autoplay", 620);
  ASSERT_TRUE(im);
  // The white panel and its three buttons, left of their labels.
  EXPECT_GT(at(*im, {795, 300, 20, 300}, kWhite), 0.85f);
  EXPECT_GT(at(*im, {862, 370, 16, 20}, near(0x1e7a3c)), 0.8f);
  EXPECT_GT(at(*im, {862, 465, 16, 20}, near(0xb45309)), 0.8f);
  EXPECT_GT(at(*im, {862, 560, 16, 20}, near(0x5e50d8)), 0.8f);
  // The whole picture in view, painted to all four corners.
  for (auto [x, y] : {std::pair{130, 160}, {620, 160}, {130, 560}, {620, 560}}) {
    SCOPED_TRACE("corner at " + std::to_string(x) + ", " + std::to_string(y));
    EXPECT_GT(at(*im, {float(x), float(y), 60, 40}, kPainted), 0.7f);
  }
  // Paint reaches the frame on the left: no white rim between them.
  EXPECT_EQ(at(*im, {116, 300, 6, 120}, kWhite), 0.0f);
  // Under the picture, right of the gallery save: the white Replay and Save
  // film pills, each with its violet label.
  for (float x : {372.0f, 578.0f}) {
    SCOPED_TRACE("pill at " + std::to_string(x));
    EXPECT_GT(at(*im, {x, 672, 4, 16, 0, 1}, kWhite), 0.9f);
    const float label = at(*im, {x + 36, 665, 120, 30, 0, 1}, near(0x5a4e7c, 40));
    EXPECT_GT(label, 0.1f);
    EXPECT_LT(label, 0.6f);
  }
  // The end backdrop, not the table's edge or the sky, at the left.
  EXPECT_GT(at(*im, {10, 300, 30, 120, 0, 0.5f}, near(0xfff3e4, 12)), 0.8f);
}

TEST_P(Screenshot, Chooser) {
  // A store that opens on the chooser with levels 1 to 3 open: the headless
  // runner writes it.
  const Size sz = GetParam();
  fs::create_directories(SCREENSHOT_OUT);
  const std::string base = std::string(SCREENSHOT_OUT) + "/chooser-" + std::to_string(sz.width);
  const std::string store = base + ".db", script = base + ".sim";
  fs::remove(store);
  std::ofstream(script, std::ios::trunc) << "set-int Scene 2\nset-int MaxLevel 2\n";
  const std::string sim =
      "'" + std::string(PINDORA_SIM_EXE) + "' --store '" + store + "' --script '" + script + "'";
  ASSERT_EQ(std::system(sim.c_str()), 0) << sim;
  TexturePtr im = shoot("chooser", "--store '" + store + "'", 240);
  ASSERT_TRUE(im);
  // The title's ink at the top.
  EXPECT_GT(at(*im, {370, 40, 540, 60, 0.5f, 0}, near(0x5a4e7c)), 0.1f);
  // Level 3 in the middle: its violet number badge and its line art on white.
  EXPECT_GT(at(*im, {447, 230, 8, 14}, near(0x5b4fc4)), 0.9f);
  const float art = at(*im, {470, 200, 350, 280}, near(0x2b211d, 40));
  EXPECT_GT(art, 0.01f);
  EXPECT_LT(art, 0.5f);
  // Both arrows, since there are cards on either side, inside the window
  // and below the row.
  EXPECT_GT(at(*im, {60, 566, 20, 20, 0, 0.8f}, near(0x5e50d8)), 0.9f);
  EXPECT_GT(at(*im, {1200, 566, 20, 20, 1, 0.8f}, near(0x5e50d8)), 0.9f);
  // The card on the right shows its lock clear of the arrow.
  EXPECT_LT(at(*im, {1170, 330, 20, 20, 1, 0.5f}, near(0x5e50d8)), 0.1f);
  // The back button at the upper left.
  EXPECT_GT(at(*im, {40, 35, 20, 20, 0, 0}, kWhite), 0.9f);
}

// A store with two saved pictures, routed to the gallery: the first picture
// is coral on the left and teal on the right, the second all yellow.
std::string galleryStore(const std::string& name) {
  fs::create_directories(SCREENSHOT_OUT);
  const std::string path = std::string(SCREENSHOT_OUT) + "/" + name + ".db";
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
  auto store = SqliteStore::open(path);
  EXPECT_TRUE(store);
  if (!store) return path;
  Texture first(512, 384), second(512, 384);
  for (int y = 0; y < 384; ++y) {
    for (int x = 0; x < 512; ++x) {
      first.setPixel(x, y, x < 256 ? Colour{1, 0.48f, 0.35f, 1} : Colour{0.2f, 0.7f, 0.7f, 1});
      second.setPixel(x, y, {1, 0.82f, 0.25f, 1});
    }
  }
  store->setText("pictureCode0", encodePictureText(first));
  store->setInt("levelCode0", 0);
  store->setText("pictureCode1", encodePictureText(second));
  store->setInt("levelCode1", 1);
  store->setInt("frameCode1", 3);
  store->setInt("Scene", 3);
  store->commit();
  return path;
}

const Pixel kWarmWall = [](const Colour& c) {
  return c.r > 0.75f && c.r > c.g && c.g > c.b && c.r - c.b > 0.12f;
};

TEST_P(Screenshot, Gallery) {
  const std::string store = galleryStore("gallery-" + std::to_string(GetParam().width));
  // Past the fade-in; the first picture hangs in its oak frame in the middle.
  TexturePtr im = shoot("gallery", "--store '" + store + "'", 150);
  ASSERT_TRUE(im);
  // Its two halves, painted, with the line art over them.
  EXPECT_GT(at(*im, {500, 300, 100, 60}, near(0xff7a59, 70)), 0.5f);
  EXPECT_GT(at(*im, {690, 300, 100, 60}, near(0x33b3b3, 70)), 0.5f);
  EXPECT_GT(at(*im, {480, 180, 320, 280}, near(0x000000, 90)), 0.01f);
  // The warm wallpaper either side.
  EXPECT_GT(at(*im, {180, 150, 120, 100}, kWarmWall), 0.9f);
  EXPECT_GT(at(*im, {1000, 150, 120, 100}, kWarmWall), 0.9f);
  // The interface: back at the upper left, and the bar along the bottom
  // with the shop's two buttons.
  EXPECT_GT(at(*im, {40, 40, 20, 20, 0, 0}, kWhite), 0.9f);
  EXPECT_GT(at(*im, {556, 640, 24, 20, 0.5f, 1}, near(0xd2452a, 30)), 0.9f);
  EXPECT_GT(at(*im, {764, 640, 14, 20, 0.5f, 1}, near(0x1e7a3c, 30)), 0.9f);
}

INSTANTIATE_TEST_SUITE_P(Windows, Screenshot, ::testing::ValuesIn(kSizes),
                         [](const testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace pindora
