/*
 * Keeps a sound's state by game time alone: play notes the start, and isPlaying compares the time
 * since with the clip's length.
 */
#include "platform/audio.h"

namespace pindora {

void AudioSource::onEnable() {
  if (playOnAwake && playCount_ == 0) play();
}

void AudioSource::play() {
  ++playCount_;
  stopped_ = false;
  startedAt_ = scene().time();
}

void AudioSource::stop() {
  stopped_ = true;
}

bool AudioSource::isPlaying() const {
  if (stopped_ || startedAt_ < 0) return false;
  if (loop) return true;
  float length = clip ? clip->length : 0;
  // At pitch 1.5 a clip of 3 seconds lasts 2.
  float p = pitch > 0 ? pitch : 1;
  return scene().time() - startedAt_ < length / p;
}

}  // namespace pindora
