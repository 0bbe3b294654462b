/*
 * Applies a stored on/off flag to the volume of a group of sounds. onEnable() reads the flag and
 * ChangeTheOption() flips and stores it; both then bring the sounds and the mark into line through
 * show().
 */
#include "services/MusicAndSoundControl.h"

#include "platform/registry.h"
#include "platform/store.h"

namespace pindora {

PINDORA_COMPONENT(MusicAndSoundControl) {
  t.field("SoundUnderControl", &MusicAndSoundControl::SoundUnderControl);
  t.field("SoundCode", &MusicAndSoundControl::SoundCode);
  t.field("Line", &MusicAndSoundControl::Line);
  t.method("ChangeTheOption", &MusicAndSoundControl::ChangeTheOption);
}

void MusicAndSoundControl::show(bool on) {
  if (Line) Line->setActive(!on);
  // Only the volume: playing sounds go on, silent ones stay silent.
  for (auto& source : SoundUnderControl) {
    if (source) source->volume = on ? 1.0f : 0.0f;
  }
}

void MusicAndSoundControl::onEnable() {
  Store& store = scene().store();
  // A missing key is written as 1, so an untouched option starts on.
  if (!store.has(key())) store.setInt(key(), 1);
  show(store.getInt(key()) == 1);
}

void MusicAndSoundControl::ChangeTheOption() {
  Store& store = scene().store();
  bool wasOn = store.getInt(key()) != 0;
  store.setInt(key(), wasOn ? 0 : 1);
  show(!wasOn);
}

}  // namespace pindora
