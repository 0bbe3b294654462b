/*
 * Reads the level number from the object's name, compares it with the stored highest level and
 * swaps the material of Pic if the level is still locked.
 */
#include "flow/AvaliableLevel.h"

#include <charconv>
#include <string>

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/store.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(AvaliableLevel) {
  t.field("MaxLevel", &AvaliableLevel::MaxLevel);
  t.field("thisLevel", &AvaliableLevel::thisLevel);
  t.field("NotAvaliable", &AvaliableLevel::NotAvaliable).required();
  t.field("Pic", &AvaliableLevel::Pic).required();
}

void AvaliableLevel::onStart() {
  static const std::string kPrefix = "Уровень ";
  std::string number = object().name();
  for (size_t at; (at = number.find(kPrefix)) != std::string::npos;)
    number.erase(at, kPrefix.size());
  const char* end = number.data() + number.size();
  auto [ptr, ec] = std::from_chars(number.data(), end, thisLevel);
  // The whole rest must be a number: "12" passes, while "12a" stops before the end and an empty
  // name sets ec.
  if (ec != std::errc() || ptr != end) {
    logError("AvaliableLevel on '" + object().path() +
             "': the name must be \"Уровень \" followed by the level number; the look is kept.");
    return;
  }
  MaxLevel = scene().store().getInt(keys::kMaxLevel);
  // With MaxLevel 5, level 5 keeps its look and level 6 is locked.
  if (MaxLevel < thisLevel) Pic->get<Renderer>()->material = NotAvaliable;
}

}  // namespace pindora
