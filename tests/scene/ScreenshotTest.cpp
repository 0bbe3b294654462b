// The game's own screens as the player sees them: the desktop build runs the
// real scene for a fixed number of frames under Xvfb, and a few boxes of its
// screenshot must show the colours the scene gives them. Scripted runs step
// by a fixed time, so the frames repeat; the boxes still leave room for
// confetti and antialiasing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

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

// Runs the game for frames frames with the given options and loads its last
// frame; 1280 x 720 is the canvas's reference size, so the boxes are points.
TexturePtr shoot(const std::string& name, const std::string& options, int frames) {
  fs::create_directories(SCREENSHOT_OUT);
  const std::string shot = std::string(SCREENSHOT_OUT) + "/" + name + ".png";
  fs::remove(shot);
  const std::string cmd = "'" + std::string(PINDORA_GAME_EXE) + "' " + options +
                          " --width 1280 --height 720 --frames " + std::to_string(frames) +
                          " --screenshot '" + shot + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string error;
  TexturePtr image = loadPng(shot, &error);
  EXPECT_TRUE(image) << shot << ": " << error;
  if (image && (image->width() != 1280 || image->height() != 720)) {
    ADD_FAILURE() << shot << " is " << image->width() << " x " << image->height();
    return nullptr;
  }
  return image;
}

TEST(Screenshot, Menu) {
  // Past the fade-in from the paper colour.
  TexturePtr im = shoot("menu", "", 120);
  ASSERT_TRUE(im);
  // The coral play button, its white label in the middle.
  EXPECT_GT(share(*im, 470, 420, 70, 40, near(0xd2452a)), 0.95f);
  const float label = share(*im, 580, 415, 120, 50, kWhite);
  EXPECT_GT(label, 0.1f);
  EXPECT_LT(label, 0.7f);
  // The violet chooser button under it.
  EXPECT_GT(share(*im, 470, 560, 70, 30, near(0x5e50d8)), 0.95f);
  // The title's ink on the paper.
  const float title = share(*im, 370, 120, 540, 95, near(0x5a4e7c));
  EXPECT_GT(title, 0.15f);
  EXPECT_LT(title, 0.8f);
  EXPECT_GT(share(*im, 560, 660, 160, 40, near(0xfff3e4, 8)), 0.99f);
}

TEST(Screenshot, PlayScreen) {
  // The bot has tapped play and is rolling colour onto the first stencil.
  TexturePtr im = shoot("play", "--autoplay", 400);
  ASSERT_TRUE(im);
  // Bare paper where no paint has gone yet, right of the roof.
  EXPECT_GT(share(*im, 600, 280, 60, 40, near(0xf6f0e3, 12)), 0.95f);
  // Paint on the left of the picture.
  EXPECT_GT(share(*im, 160, 380, 150, 60, kPainted), 0.9f);
  // The tool button: a violet chip with the roller on it, the name beside.
  EXPECT_GT(share(*im, 880, 672, 14, 10, near(0x5e50d8, 30)), 0.9f);
  EXPECT_GT(share(*im, 990, 635, 100, 30, near(0x5a4e7c, 40)), 0.1f);
  // No black pen dot on the button while the roller is in use.
  EXPECT_EQ(share(*im, 840, 610, 320, 80, near(0x000000, 40)), 0.0f);
  // The white back button and money pill at the top.
  EXPECT_GT(share(*im, 40, 35, 20, 20, kWhite), 0.9f);
  EXPECT_GT(share(*im, 1010, 35, 30, 20, kWhite), 0.9f);
}

TEST(Screenshot, EndScreen) {
  // The picture has turned to face the camera; the end panel is up.
  TexturePtr im = shoot("end", "--autoplay", 620);
  ASSERT_TRUE(im);
  // The white panel and its three buttons, left of their labels.
  EXPECT_GT(share(*im, 795, 300, 40, 300, kWhite), 0.85f);
  EXPECT_GT(share(*im, 862, 370, 16, 20, near(0x1e7a3c)), 0.8f);
  EXPECT_GT(share(*im, 862, 465, 16, 20, near(0xb45309)), 0.8f);
  EXPECT_GT(share(*im, 862, 560, 16, 20, near(0x5e50d8)), 0.8f);
  // The whole picture in view, painted to all four corners.
  for (auto [x, y] : {std::pair{130, 160}, {620, 160}, {130, 560}, {620, 560}}) {
    SCOPED_TRACE("corner at " + std::to_string(x) + ", " + std::to_string(y));
    EXPECT_GT(share(*im, x, y, 60, 40, kPainted), 0.7f);
  }
  // The end backdrop, not the table's edge or the sky, at the left.
  EXPECT_GT(share(*im, 10, 300, 30, 120, near(0xfff3e4, 12)), 0.8f);
}

// A store with two saved pictures, routed to the gallery: the first picture
// is coral on the left and teal on the right, the second all yellow.
std::string galleryStore() {
  fs::create_directories(SCREENSHOT_OUT);
  const std::string path = std::string(SCREENSHOT_OUT) + "/gallery.db";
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

TEST(Screenshot, Gallery) {
  // Past the fade-in; the first picture hangs in its oak frame in the middle.
  TexturePtr im = shoot("gallery", "--store '" + galleryStore() + "'", 150);
  ASSERT_TRUE(im);
  // Its two halves, painted, with the line art over them.
  EXPECT_GT(share(*im, 500, 300, 100, 60, near(0xff7a59, 70)), 0.5f);
  EXPECT_GT(share(*im, 690, 300, 100, 60, near(0x33b3b3, 70)), 0.5f);
  EXPECT_GT(share(*im, 480, 180, 320, 280, near(0x000000, 90)), 0.01f);
  // The warm wallpaper either side.
  EXPECT_GT(share(*im, 180, 150, 120, 100, kWarmWall), 0.9f);
  EXPECT_GT(share(*im, 1000, 150, 120, 100, kWarmWall), 0.9f);
  // The interface: back, balance, and the bar with the shop's two buttons.
  EXPECT_GT(share(*im, 40, 40, 20, 20, kWhite), 0.9f);
  EXPECT_GT(share(*im, 556, 640, 24, 20, near(0xd2452a, 30)), 0.9f);
  EXPECT_GT(share(*im, 764, 640, 14, 20, near(0x1e7a3c, 30)), 0.9f);
}

}  // namespace
}  // namespace pindora
