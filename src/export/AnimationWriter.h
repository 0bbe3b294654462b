#pragma once
// An animated WebP built frame by frame in memory: libwebp's animation
// encoder keeps only what changed between frames, which suits a picture
// that fills in bit by bit. Not tied to the frame thread: the replay export
// runs it on a thread of its own.
//
// Chosen over GIF on the replays of levels 3 and 10: 53 and 66 KB against
// 177 and 193 KB for a GIF of the same 101 frames written as changed
// rectangles, a smaller error (2.9 against 4.0 of 255 on the last frame),
// no banding in the roller's gradients, which 256 colours a frame band
// visibly, and a real alpha channel for the sheet's clear rim.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/texture.h"

namespace pindora {

class AnimationWriter {
 public:
  struct Options {
    // Lossy quality 0 to 100; the frames are paint, not line drawings, and
    // lossless ones come out several times larger.
    float quality = 80;
    // libwebp's effort 0 (fast) to 6 (small).
    int method = 2;
  };

  // Every frame is width x height.
  AnimationWriter(int width, int height, Options options);
  AnimationWriter(int width, int height) : AnimationWriter(width, height, Options{}) {}
  ~AnimationWriter();
  AnimationWriter(const AnimationWriter&) = delete;
  AnimationWriter& operator=(const AnimationWriter&) = delete;

  // Adds frame, shown for milliseconds. False, with error(), for a frame of
  // another size or an encoder failure; the frames before stay.
  bool add(const Texture& frame, int milliseconds);
  // The file's bytes; empty, with error(), when no frame was added or the
  // encoder failed. Once called, nothing more can be added.
  std::vector<uint8_t> finish();

  int frames() const { return frames_; }
  const std::string& error() const { return error_; }

 private:
  struct Encoder;
  std::unique_ptr<Encoder> enc_;
  int width_, height_;
  Options options_;
  int frames_ = 0;
  int timestamp_ = 0;
  std::vector<uint8_t> rows_;
  std::string error_;
};

}  // namespace pindora
