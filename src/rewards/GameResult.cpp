#include "rewards/GameResult.h"

#include <string>

#include "platform/registry.h"
#include "rewards/CrazyDiamond.h"

namespace pindora {

PINDORA_COMPONENT(GameResult) {
  t.field("CD", &GameResult::CD).required();
  t.field("NumberOnTable", &GameResult::NumberOnTable);
  t.field("Result", &GameResult::Result);
  t.field("Table", &GameResult::Table);
}

void GameResult::onStart() {
  NumberOnTable = 0;
  Table = get<UiText>();
  Table->text = "+0";
  Result = CrazyDiamond::kValue * static_cast<int32_t>(CD->ColorCollector.size());
}

void GameResult::onUpdate() {
  if (NumberOnTable >= Result) {
    setEnabled(false);
    return;
  }
  // The total is a multiple of 50, so steps of 2 land on it exactly.
  NumberOnTable += 2;
  Table->text = "+" + std::to_string(NumberOnTable);
}

}  // namespace pindora
