#pragma once
// Audio sources. Headless, a source only keeps time; the backend plays the
// clip when playCount changes.

#include "platform/assets.h"
#include "platform/scene.h"

namespace pindora {

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;

  void onEnable() override;
  void play();
  void stop();
  // Playing from the last play() until the clip's length / pitch has passed
  // in game time, or until stop(); a looping source plays until stopped.
  bool isPlaying() const;
  // Increments on every play(); the backend starts the sound when it changes.
  uint64_t playCount() const { return playCount_; }
  bool stopRequested() const { return stopped_; }

 private:
  uint64_t playCount_ = 0;
  double startedAt_ = -1;
  bool stopped_ = true;
};

}  // namespace pindora
