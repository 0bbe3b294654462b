/*
 * Treats a stored integer as a yes/no setting, flips it on a press and redraws the mark; nothing
 * is cached, so each query reads the store.
 */
#include "services/SettingSwitch.h"

#include "platform/registry.h"
#include "platform/store.h"

namespace pindora {

PINDORA_COMPONENT(SettingSwitch) {
  t.field("Key", &SettingSwitch::Key);
  t.field("Default", &SettingSwitch::Default);
  t.field("Line", &SettingSwitch::Line);
  t.method("Toggle", &SettingSwitch::Toggle);
}

bool SettingSwitch::on(const Scene& scene, const std::string& key, int32_t fallback) {
  return scene.store().getInt(key, fallback) != 0;
}

bool SettingSwitch::on() const {
  return on(scene(), Key, Default);
}

void SettingSwitch::show() {
  if (Line) Line->setActive(!on());
}

void SettingSwitch::onEnable() {
  show();
}

void SettingSwitch::Toggle() {
  // A missing key reads as Default, so with Default 1 the first toggle writes 0.
  scene().store().setInt(Key, on() ? 0 : 1);
  show();
}

}  // namespace pindora
