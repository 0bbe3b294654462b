#pragma once
// The settings panel of the menu: opened by the gear button, closed by its
// close button or Esc (the close button carries the "Back" tag, so Esc
// reaches it only while the panel is up). The language buttons write
// "LangCode" and have MultiLanguage show it.

#include <vector>

#include "platform/scene.h"

namespace pindora {

class MultiLanguage;

class SettingsPanel : public Component {
 public:
  Ref<Object> Panel;
  Ref<MultiLanguage> Languages;
  // One mark per language number, shown beside the language in use.
  std::vector<Ref<Object>> LanguageMarks;

  void onStart() override;

  void Open();
  void Close();
  // Bound to the language buttons with the language number.
  void ChooseLanguage(int language);

 private:
  void markLanguage();
};

}  // namespace pindora
