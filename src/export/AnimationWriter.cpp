/*
 * Encodes frames of one size into a looping animated WebP held in memory. The constructor makes
 * the encoder, add appends frames in playing order, and finish assembles the bytes and deletes the
 * encoder. Its pointer doubles as the state: null means that construction failed or the work is
 * done. Failures leave a text in error_ and show as false or an empty vector.
 */
#include "export/AnimationWriter.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>

namespace pindora {

struct AnimationWriter::Encoder {
  WebPAnimEncoder* anim = nullptr;
  // Frees an encoder that finish did not; finish nulls the pointer, so it is not deleted twice.
  ~Encoder() {
    if (anim) WebPAnimEncoderDelete(anim);
  }
};

AnimationWriter::AnimationWriter(int width, int height, Options options)
    : enc_(std::make_unique<Encoder>()), width_(width), height_(height), options_(options) {
  WebPAnimEncoderOptions o;
  if (width <= 0 || height <= 0 || !WebPAnimEncoderOptionsInit(&o)) {
    error_ =
        "cannot start an animation of " + std::to_string(width) + " x " + std::to_string(height);
    return;
  }
  // Played in a loop, as viewers do with a short film.
  o.anim_params.loop_count = 0;
  // With mixing off, frames follow the lossy setting that add gives them.
  o.allow_mixed = 0;
  enc_->anim = WebPAnimEncoderNew(width, height, &o);
  if (!enc_->anim) error_ = "the WebP animation encoder could not be made";
}

// Defaulted here, where Encoder is a complete type, as unique_ptr needs for deleting it.
AnimationWriter::~AnimationWriter() = default;

bool AnimationWriter::add(const Texture& frame, int milliseconds) {
  if (!enc_->anim) {
    // An earlier error is kept, since it tells the cause.
    if (error_.empty()) error_ = "the animation is already finished";
    return false;
  }
  if (frame.width() != width_ || frame.height() != height_) {
    error_ = "frame " + std::to_string(frames_) + " is " + std::to_string(frame.width()) + " x " +
             std::to_string(frame.height()) + ", the animation " + std::to_string(width_) + " x " +
             std::to_string(height_);
    return false;
  }
  WebPConfig config;
  if (!WebPConfigInit(&config)) {
    error_ = "libwebp does not match its header";
    return false;
  }
  config.lossless = 0;
  config.quality = options_.quality;
  config.method = options_.method;
  WebPPicture pic;
  if (!WebPPictureInit(&pic)) {
    error_ = "libwebp does not match its header";
    return false;
  }
  pic.width = width_;
  pic.height = height_;
  // Must be set before the import, which fills the format chosen here.
  pic.use_argb = 1;
  // Our rows run from the bottom, WebP's from the top; RGB frames gain an
  // opaque alpha.
  const size_t stride = static_cast<size_t>(width_) * 4;
  rows_.resize(stride * height_);
  const int ch = frame.channels();
  const uint8_t* src = frame.data();
  for (int y = 0; y < height_; ++y) {
    // With a height of 3, y = 0 reads source row 2 and writes row 0.
    const uint8_t* s = src + static_cast<size_t>(height_ - 1 - y) * width_ * ch;
    uint8_t* d = rows_.data() + y * stride;
    // The other branch steps 3 bytes a pixel, so it expects exactly 3 channels.
    if (ch == 4) {
      std::memcpy(d, s, stride);
    } else {
      for (int x = 0; x < width_; ++x, s += 3, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
      }
    }
  }
  bool ok = WebPPictureImportRGBA(&pic, rows_.data(), static_cast<int>(stride)) &&
            WebPAnimEncoderAdd(enc_->anim, &pic, timestamp_, &config);
  if (!ok) {
    const char* why = WebPAnimEncoderGetError(enc_->anim);
    error_ = std::string("frame ") + std::to_string(frames_) + " could not be encoded" +
             (why && *why ? std::string(": ") + why : std::string());
  }
  // Freed on success and failure alike, as the import allocates the pixels.
  WebPPictureFree(&pic);
  if (!ok) return false;
  ++frames_;
  // Each frame must start later than the one before, so a duration of 0 or less counts as 1 ms:
  // after 40 and 0 the next frame starts 41 ms after the first.
  timestamp_ += milliseconds > 0 ? milliseconds : 1;
  return true;
}

std::vector<uint8_t> AnimationWriter::finish() {
  std::vector<uint8_t> out;
  if (!enc_->anim) {
    if (error_.empty()) error_ = "the animation is already finished";
    return out;
  }
  // The encoder stays alive here, so frames can still be added and finish called again.
  if (frames_ == 0) {
    // A frame that failed says more than that none is there.
    if (error_.empty()) error_ = "the animation has no frames";
    return out;
  }
  WebPData data;
  WebPDataInit(&data);
  // The last frame's end: without it the last frame would get no duration.
  if (WebPAnimEncoderAdd(enc_->anim, nullptr, timestamp_, nullptr) &&
      WebPAnimEncoderAssemble(enc_->anim, &data)) {
    // Copied because clearing data frees the library's buffer.
    out.assign(data.bytes, data.bytes + data.size);
  } else {
    const char* why = WebPAnimEncoderGetError(enc_->anim);
    error_ = std::string("the animation could not be put together") +
             (why && *why ? std::string(": ") + why : std::string());
  }
  WebPDataClear(&data);
  // Deleted after a failed assembly too, so finish cannot be tried twice.
  WebPAnimEncoderDelete(enc_->anim);
  enc_->anim = nullptr;
  return out;
}

}  // namespace pindora
