/*
 * Turns a PictureState into bytes and back, and keeps one such file current from a background
 * thread. The layout is a magic, a format number, the fields in a fixed order and a CRC-32 of all
 * before it. Writer and Reader mirror each other, so a field added or moved on one side needs the
 * same on the other. ResumeWriter holds one waiting request under its mutex: save and remove
 * overwrite one another there, and run takes it, works unlocked and then reports.
 */
#include "flow/ResumeFile.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include <zlib.h>

#include "platform/files.h"
#include "platform/threads.h"

namespace pindora {

namespace {

constexpr char kMagic[8] = {'P', 'N', 'D', 'R', 'W', 'I', 'P', '\n'};
constexpr uint32_t kFormat = 1;
// A count read from a file is held against these limits before a container is sized by it, so a
// wrong number cannot demand a huge allocation.
constexpr uint32_t kMaxStencils = 1024;
constexpr uint32_t kMaxName = 4096;
constexpr uint32_t kMaxColours = 4096;
constexpr int32_t kMaxSide = 8192;

uint32_t crc32(std::span<const uint8_t> bytes) {
  return static_cast<uint32_t>(::crc32_z(0, bytes.data(), bytes.size()));
}

class Writer {
 public:
  void raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  // Low byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
  void u32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    raw(b, 4);
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    u32(u);
  }
  void colour(const Colour& c) {
    f32(c.r);
    f32(c.g);
    f32(c.b);
    f32(c.a);
  }
  void colours(const std::vector<Colour>& cs) {
    u32(static_cast<uint32_t>(cs.size()));
    for (const Colour& c : cs) colour(c);
  }
  // Null and empty buffers both write just a length of 0, which decodePictureState refuses, as it
  // expects at least 4 bytes.
  void bytes(const std::shared_ptr<const std::vector<uint8_t>>& b) {
    const size_t n = b ? b->size() : 0;
    u32(static_cast<uint32_t>(n));
    if (n) raw(b->data(), n);
  }
  std::vector<uint8_t> out;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : in(b) {}
  bool raw(void* p, size_t n) {
    // Subtracting cannot wrap, because at never passes the end of in; at + n could for a huge n.
    if (in.size() - at < n) return fail("it ends early");
    std::memcpy(p, in.data() + at, n);
    at += n;
    return true;
  }
  bool u32(uint32_t& v) {
    uint8_t b[4];
    if (!raw(b, 4)) return false;
    // Only the top byte needs the cast: shifted as an int, a value of 128 or more would reach the
    // sign bit.
    v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
  }
  bool i32(int32_t& v) {
    uint32_t u;
    if (!u32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool f32(float& v) {
    uint32_t u;
    if (!u32(u)) return false;
    std::memcpy(&v, &u, 4);
    return std::isfinite(v) || fail("a colour is not a number");
  }
  bool colour(Colour& c) { return f32(c.r) && f32(c.g) && f32(c.b) && f32(c.a); }
  bool count(uint32_t& n, uint32_t most, const char* what) {
    if (!u32(n)) return false;
    if (n > most) return fail(std::string("it claims ") + std::to_string(n) + " " + what);
    return true;
  }
  bool colours(std::vector<Colour>& cs, const char* what) {
    uint32_t n;
    if (!count(n, kMaxColours, what)) return false;
    cs.resize(n);
    for (Colour& c : cs) {
      if (!colour(c)) return false;
    }
    return true;
  }
  bool bytes(std::shared_ptr<const std::vector<uint8_t>>& b, size_t want, const char* what) {
    uint32_t n;
    if (!u32(n)) return false;
    // The caller derives want from the sides already read, so an accepted buffer fits its picture:
    // 2 x 3 wants 24 bytes.
    if (n != want) {
      return fail(std::string("its ") + what + " holds " + std::to_string(n) + " bytes, not " +
                  std::to_string(want));
    }
    if (in.size() - at < n) return fail("it ends early");
    b = std::make_shared<const std::vector<uint8_t>>(in.data() + at, in.data() + at + n);
    at += n;
    return true;
  }
  bool fail(std::string why) {
    // The first reason wins, so callers further up can fail again without hiding the cause.
    if (error.empty()) error = std::move(why);
    return false;
  }
  std::span<const uint8_t> in;
  size_t at = 0;
  std::string error;
};

// All but the check sum, which follows once the state's pixels are let go.
std::vector<uint8_t> encodeUnsummed(const PictureState& s) {
  Writer w;
  // Room for both pixel buffers up front avoids copying them again as the vector grows; 256 is a
  // starting allowance for the rest, not a limit.
  w.out.reserve(256 + (s.picture ? s.picture->size() : 0) + (s.card ? s.card->size() : 0));
  w.raw(kMagic, sizeof kMagic);
  w.u32(kFormat);
  w.i32(s.level);
  w.i32(s.levelCount);
  w.u32(static_cast<uint32_t>(s.maskNames.size()));
  for (size_t i = 0; i < s.maskNames.size(); ++i) {
    w.u32(static_cast<uint32_t>(s.maskNames[i].size()));
    w.raw(s.maskNames[i].data(), s.maskNames[i].size());
    // A name without a matching count gets 0, since the reader expects a number after each name.
    w.i32(i < s.openPixels.size() ? s.openPixels[i] : 0);
  }
  w.i32(s.stencil);
  w.i32(s.width);
  w.i32(s.height);
  w.i32(s.brush);
  w.colour(s.colour);
  w.colours(s.gradient);
  w.colours(s.collected);
  w.colours(s.unpaid);
  const uint8_t payout = s.payout ? 1 : 0;
  w.raw(&payout, 1);
  w.bytes(s.picture);
  w.bytes(s.card);
  return std::move(w.out);
}

void appendSum(std::vector<uint8_t>& bytes) {
  // The sum is taken before the first push_back, so it does not cover its own four bytes.
  const uint32_t c = crc32(bytes);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(c >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> encodePictureState(const PictureState& s) {
  std::vector<uint8_t> bytes = encodeUnsummed(s);
  appendSum(bytes);
  return bytes;
}

bool decodePictureState(std::span<const uint8_t> bytes, PictureState& s, std::string* error) {
  Reader r(bytes);
  auto done = [&](bool ok) {
    if (!ok && error) *error = r.error;
    return ok;
  };
  char magic[sizeof kMagic];
  if (!r.raw(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) {
    // A short input has already recorded "it ends early", and fail keeps the first reason, so that
    // one is cleared to let this one through.
    r.error.clear();
    return done(r.fail("it is not a picture in progress"));
  }
  // Magic, format and sum take 8 + 4 + 4 = 16 bytes. With fewer, the last four would overlap the
  // format, and the body would end before byte 12, where the reader stands after the format.
  if (bytes.size() < sizeof kMagic + 8) return done(r.fail("it ends early"));
  uint32_t format;
  if (!r.u32(format)) return done(false);
  // Tested before the sum, so a file of another format is reported as that and not as damaged.
  if (format != kFormat) {
    return done(
        r.fail("it has format " + std::to_string(format) + ", not " + std::to_string(kFormat)));
  }
  const auto body = bytes.first(bytes.size() - 4);
  uint32_t sum;
  Reader tail(bytes.last(4));
  tail.u32(sum);
  if (crc32(body) != sum) return done(r.fail("its check sum does not match: damaged bytes"));
  r.in = body;

  // Filled apart from s, which therefore stays untouched when a later check fails.
  PictureState out;
  uint32_t n;
  if (!r.i32(out.level) || !r.i32(out.levelCount) || !r.count(n, kMaxStencils, "stencils")) {
    return done(false);
  }
  out.maskNames.resize(n);
  out.openPixels.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t len;
    if (!r.count(len, kMaxName, "bytes in a mask name")) return done(false);
    out.maskNames[i].resize(len);
    if (!r.raw(out.maskNames[i].data(), len) || !r.i32(out.openPixels[i])) return done(false);
  }
  if (!r.i32(out.stencil) || !r.i32(out.width) || !r.i32(out.height) || !r.i32(out.brush) ||
      !r.colour(out.colour)) {
    return done(false);
  }
  if (out.levelCount <= 0 || out.level < 0 || out.level >= out.levelCount) {
    return done(r.fail("its level " + std::to_string(out.level) + " is not one of " +
                       std::to_string(out.levelCount)));
  }
  // With n at 0 no stencil passes, so a state without stencils is refused.
  if (out.stencil < 0 || out.stencil >= static_cast<int32_t>(n)) {
    return done(r.fail("its stencil " + std::to_string(out.stencil) + " is not one of " +
                       std::to_string(n)));
  }
  if (out.width <= 0 || out.height <= 0 || out.width > kMaxSide || out.height > kMaxSide) {
    return done(r.fail("its picture size " + std::to_string(out.width) + " x " +
                       std::to_string(out.height) + " is out of range"));
  }
  if (out.brush < 0 || out.brush > 4) {
    return done(r.fail("its brush " + std::to_string(out.brush) + " is not a brush"));
  }
  if (!r.colours(out.gradient, "gradient colours") ||
      !r.colours(out.collected, "collected colours") || !r.colours(out.unpaid, "colours to pay")) {
    return done(false);
  }
  uint8_t payout;
  if (!r.raw(&payout, 1)) return done(false);
  out.payout = payout != 0;
  // Both sides are within 1 to 8192 here, so the size lies between 4 and 268435456 bytes.
  const size_t size = static_cast<size_t>(out.width) * out.height * 4;
  if (!r.bytes(out.picture, size, "picture") || !r.bytes(out.card, size, "card")) {
    return done(false);
  }
  if (r.at != body.size()) return done(r.fail("it has bytes after its end"));
  s = std::move(out);
  return true;
}

std::string resumePath(const std::string& folder) {
  return (std::filesystem::path(folder) / "resume.bin").string();
}

std::optional<PictureState> readPictureState(const std::string& path, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  // The largest a picture and its card may be, and the rest.
  constexpr int64_t kMaxBytes = 2 * int64_t{kMaxSide} * kMaxSide * 4 + (64 << 20);
  std::vector<uint8_t> bytes;
  if (!readFileBytes(path, kMaxBytes, "resume", bytes, error)) return std::nullopt;
  PictureState state;
  std::string why;
  if (!decodePictureState(bytes, state, &why)) {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  }
  return state;
}

ResumeWriter::ResumeWriter(std::string path) : path_(std::move(path)) {
  // Started in the body, once the members that run uses are built.
  thread_ = std::thread([this] {
    lowerThisThreadsPriority();
    run();
  });
}

ResumeWriter::~ResumeWriter() {
  {
    // Setting the flag under the lock keeps it from falling between the worker's test and its
    // sleep, where the wake-up would be lost. The join then waits for any request still pending.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void ResumeWriter::save(PictureState state) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = std::move(state);
    // The newest request wins: a removal not yet begun is dropped, since this state would replace
    // the file anyway.
    removePending_ = false;
  }
  wake_.notify_one();
}

void ResumeWriter::remove() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Drops only a state still waiting; one already being written is finished first and its file
    // removed afterwards.
    pending_.reset();
    removePending_ = true;
  }
  wake_.notify_one();
}

void ResumeWriter::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A request the worker has taken is no longer pending, so busy_ has to stand for it until the
  // disk work ends.
  idle_.wait(lock, [this] { return !busy_ && !pending_ && !removePending_; });
}

std::string ResumeWriter::takeError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(error_, std::string());
}

void ResumeWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Stopping does not cut a request short: it is carried out first, and the next wait returns at
    // once because stop_ stays set.
    wake_.wait(lock, [this] { return stop_ || pending_ || removePending_; });
    if (!pending_ && !removePending_) return;  // stopping with nothing asked
    std::optional<PictureState> state = std::move(pending_);
    // Moving out of an optional leaves it engaged, so without the reset the next wait would take
    // an emptied state for a new request.
    pending_.reset();
    const bool removing = removePending_;
    removePending_ = false;
    // Set under the same lock that cleared the request, so flush sees no idle gap between the two.
    busy_ = true;
    lock.unlock();
    std::string error;
    if (state) {
      // The pixels are the canvas's own copies: copied out first and let go,
      // so that the next stroke end need not copy them itself.
      std::vector<uint8_t> bytes = encodeUnsummed(*state);
      state.reset();
      appendSum(bytes);
      writeFileReplacing(path_, bytes, &error);
    } else if (removing) {
      std::error_code ec;
      // A file that is already gone leaves ec clear, so removing twice is no error.
      std::filesystem::remove(path_, ec);
      if (ec) error = "cannot remove " + path_ + ": " + ec.message();
    }
    lock.lock();
    busy_ = false;
    // A later success leaves an older error in place for takeError. It is stored before the
    // notify, so a caller returning from flush finds it.
    if (!error.empty()) error_ = error;
    idle_.notify_all();
  }
}

}  // namespace pindora
