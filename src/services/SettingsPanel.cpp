/*
 * Shows and hides the panel object, and passes a chosen language through the store to
 * MultiLanguage. The marks follow what MultiLanguage reports, on opening and after a choice,
 * rather than the number pressed.
 */
#include "services/SettingsPanel.h"

#include "platform/registry.h"
#include "platform/store.h"
#include "services/MultiLanguage.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(SettingsPanel) {
  t.field("Panel", &SettingsPanel::Panel);
  t.field("Languages", &SettingsPanel::Languages);
  t.field("LanguageMarks", &SettingsPanel::LanguageMarks);
  t.method("Open", &SettingsPanel::Open);
  t.method("Close", &SettingsPanel::Close);
  t.method("ChooseLanguage", &SettingsPanel::ChooseLanguage);
}

void SettingsPanel::onStart() {
  if (Panel) Panel->setActive(false);
}

void SettingsPanel::Open() {
  if (!Panel) return;
  Panel->setActive(true);
  markLanguage();
}

void SettingsPanel::Close() {
  if (Panel) Panel->setActive(false);
}

void SettingsPanel::ChooseLanguage(int language) {
  // The number has to index Lang: with 4 languages 0 to 3 pass, while 4 leaves the store
  // untouched.
  if (!Languages || language < 0 || language >= static_cast<int>(Languages->Lang.size())) return;
  scene().store().setInt(keys::kLangCode, language);
  Languages->ChangeLang();
  markLanguage();
}

void SettingsPanel::markLanguage() {
  // -1 matches no index, so without Languages every mark goes off.
  int shown = Languages ? Languages->langCode() : -1;
  for (int i = 0; i < static_cast<int>(LanguageMarks.size()); ++i) {
    if (LanguageMarks[i]) LanguageMarks[i]->setActive(i == shown);
  }
}

}  // namespace pindora
