#pragma once
// The picture in progress as one file beside the store: what play needs to
// go on where it stopped, and a check sum over all of it. The file is written
// by a thread of its own, to a temporary file that is synced and renamed into
// place, so a crash or kill leaves the last complete state or none.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/texture.h"

namespace pindora {

struct PictureState {
  int32_t level = 0;
  int32_t levelCount = 0;
  // What the level is made of, so that a file from other content is known:
  // per stencil the name of its mask and its count of open pixels, which no
  // paint changes.
  std::vector<std::string> maskNames;
  std::vector<int32_t> openPixels;
  int32_t stencil = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t brush = 0;
  Colour colour;
  std::vector<Colour> gradient;
  // Every colour of the picture collected so far, and those not yet paid.
  std::vector<Colour> collected;
  std::vector<Colour> unpaid;
  bool payout = false;
  // RGBA rows from the bottom, width x height each; shared, as the canvas
  // keeps them, so that a save copies no pixels on the frame thread.
  std::shared_ptr<const std::vector<uint8_t>> picture;
  std::shared_ptr<const std::vector<uint8_t>> card;
};

std::vector<uint8_t> encodePictureState(const PictureState& state);
// False with a one-line reason for bytes that are not a whole state of this
// format.
bool decodePictureState(std::span<const uint8_t> bytes, PictureState& state, std::string* error);

// "resume.bin" in folder.
std::string resumePath(const std::string& folder);
// Reads and decodes the file; nullopt with no error when there is none.
std::optional<PictureState> readPictureState(const std::string& path, std::string* error);

// Writes states and removals in order on a thread of its own; a state not yet
// begun when a newer one comes is skipped. Destruction finishes what was asked.
class ResumeWriter {
 public:
  explicit ResumeWriter(std::string path);
  ~ResumeWriter();
  ResumeWriter(const ResumeWriter&) = delete;
  ResumeWriter& operator=(const ResumeWriter&) = delete;

  void save(PictureState state);
  void remove();
  // Waits until everything asked so far is on disk (for tests and the end).
  void flush();
  // The newest failure not yet taken, then cleared; empty when none.
  std::string takeError();
  const std::string& path() const { return path_; }

 private:
  void run();

  std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<PictureState> pending_;
  bool removePending_ = false;
  bool busy_ = false;
  bool stop_ = false;
  std::string error_;
  std::thread thread_;
};

}  // namespace pindora
