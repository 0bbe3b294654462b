#pragma once
// One on/off switch for a group of sounds; its state lives in the store under
// "Sound" followed by SoundCode, so it survives reloads and restarts.

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/scene.h"

namespace pindora {

class MusicAndSoundControl : public Component {
 public:
  std::vector<Ref<AudioSource>> SoundUnderControl;
  int32_t SoundCode = 0;
  // The strike-through mark, shown while the option is off.
  Ref<Object> Line;

  void onEnable() override;

  // The switch's press handler, bound in the scene.
  void ChangeTheOption();

  std::string key() const { return "Sound" + std::to_string(SoundCode); }

 private:
  void show(bool on);
};

}  // namespace pindora
