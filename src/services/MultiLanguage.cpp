/*
 * Keeps one variant object active according to the language number in the store. Starting and
 * enabling set every variant anew through showStored(), while ChangeLang() touches only the old
 * and the new one, relying on LangCode to name the variant now shown.
 */
#include "services/MultiLanguage.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(MultiLanguage) {
  t.field("Lang", &MultiLanguage::Lang);
  t.method("ChangeLang", &MultiLanguage::ChangeLang);
}

void MultiLanguage::onStart() {
  showStored();
}

void MultiLanguage::onEnable() {
  showStored();
}

void MultiLanguage::setShown(int index, bool on) {
  if (index >= 0 && index < static_cast<int>(Lang.size()) && Lang[index]) {
    Lang[index]->setActive(on);
  }
}

// With three variants, a stored 3 is logged as outside 0 to 2 and language 1 is used; the store
// itself is not corrected.
int MultiLanguage::storedLanguage() const {
  const Store& store = scene().store();
  if (!store.has(keys::kLangCode)) return kDefaultLanguage;
  int32_t code = store.getInt(keys::kLangCode, kDefaultLanguage);
  if (code >= 0 && code < static_cast<int32_t>(Lang.size())) return code;
  logWarning("the stored \"LangCode\" " + std::to_string(code) + " names no language (0 to " +
             std::to_string(static_cast<int>(Lang.size()) - 1) + "); showing language " +
             std::to_string(kDefaultLanguage));
  return kDefaultLanguage;
}

void MultiLanguage::showStored() {
  for (int i = 0; i < static_cast<int>(Lang.size()); ++i) setShown(i, false);
  LangCode = storedLanguage();
  setShown(LangCode, true);
}

void MultiLanguage::ChangeLang() {
  // With nothing stored there has been no choice, so the present variant stays.
  if (!scene().store().has(keys::kLangCode)) return;
  int code = storedLanguage();
  if (code == LangCode) return;
  setShown(LangCode, false);
  LangCode = code;
  setShown(LangCode, true);
}

}  // namespace pindora
