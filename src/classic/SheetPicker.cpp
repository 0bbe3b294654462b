#include "classic/SheetPicker.h"

#include <algorithm>
#include <string>

#include "canvas/AutoPaintMe.h"
#include "flow/UniversalLevel.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "stencils/StoreKeys.h"

namespace pindora {

PINDORA_COMPONENT(SheetPicker) {
  t.field("Levels", &SheetPicker::Levels);
  t.field("Choice", &SheetPicker::Choice).required();
  t.field("Columns", &SheetPicker::Columns);
  t.field("Spacing", &SheetPicker::Spacing);
  t.field("Blank", &SheetPicker::Blank);
  t.field("Sheet", &SheetPicker::Sheet).required();
  t.field("Lines", &SheetPicker::Lines);
  t.field("Desk", &SheetPicker::Desk);
  t.method("Choose", &SheetPicker::Choose);
}

namespace {

// The blank sheet and the line art a level paints on, or false when the
// level object lacks them.
bool levelArt(Object* level, TexturePtr& blank, TexturePtr& lines) {
  if (!level) return false;
  Object* drawing = level->child("Drawing");
  Object* line = level->child("Line");
  auto* canvas = drawing ? drawing->get<AutoPaintMe>() : nullptr;
  auto* art = line ? line->get<SpriteRenderer>() : nullptr;
  if (!canvas || !canvas->WhiteTexture || !art || !art->sprite || !art->sprite->texture) {
    return false;
  }
  blank = canvas->WhiteTexture;
  lines = art->sprite->texture;
  return true;
}

}  // namespace

int SheetPicker::lastOpenLevel() const {
  const int count = Levels ? static_cast<int>(Levels->Levels.size()) : 0;
  if (count == 0) return -1;
  // The first level is always open; a stored value past the last level
  // opens them all.
  return std::clamp(scene().store().getInt(keys::kMaxLevel), 0, count - 1);
}

void SheetPicker::onStart() {
  if (!Choice) return;
  Choice->setActive(false);
  std::vector<int> offered = {kBlank};
  for (int level = 0; level <= lastOpenLevel(); ++level) {
    TexturePtr blank, lines;
    if (levelArt(Levels->levelObject(level), blank, lines)) {
      offered.push_back(level);
    } else {
      logWarning("SheetPicker on '" + object().path() + "': level " + std::to_string(level) +
                 " has no blank sheet and line art; it is not offered.");
    }
  }
  const int count = static_cast<int>(offered.size());
  const int columns = std::max(1, Columns);
  const int rows = (count + columns - 1) / columns;
  for (int slot = 0; slot < count; ++slot) {
    // Rows fill from the top and each is centred, the block on the template.
    const int row = slot / columns;
    const int inRow = std::min(columns, count - row * columns);
    const Vec2 offset(((slot % columns) - (inRow - 1) * 0.5f) * Spacing.x,
                      ((rows - 1) * 0.5f - row) * Spacing.y);
    addChoice(offered[slot], offset);
  }
}

void SheetPicker::addChoice(int level, Vec2 offset) {
  TexturePtr blank, lines;
  if (level != kBlank) levelArt(Levels->levelObject(level), blank, lines);
  Object* copy = scene().instantiate(*Choice, Choice->parent());
  copy->setName(level == kBlank ? "Blank" : "Level " + std::to_string(level + 1));
  if (auto* button = copy->get<UiButton>()) {
    button->position += offset;
    for (UiBinding& b : button->onClick) {
      if (b.method == "Choose") b.argument = level;
    }
  }
  if (Object* art = copy->child("Art")) {
    if (auto* image = art->get<UiImage>(); image && lines) {
      image->sprite = makeSprite(lines);
    } else {
      art->setActive(false);
    }
  }
  if (Object* label = copy->child("Label")) label->setActive(level == kBlank);
  copy->setActive(true);
}

void SheetPicker::Choose(int level) {
  if (chosen_ != kNone || !Sheet || !Sheet->sprite || !Sheet->sprite->texture) return;
  Texture& sheet = *Sheet->sprite->texture;
  TexturePtr blank = Blank, lines;
  if (level != kBlank) {
    if (level < 0 || level > lastOpenLevel() ||
        !levelArt(Levels->levelObject(level), blank, lines)) {
      logWarning("SheetPicker on '" + object().path() + "': level " + std::to_string(level) +
                 " is not on offer.");
      return;
    }
  }
  if (!blank || blank->width() != sheet.width() || blank->height() != sheet.height()) {
    logWarning("SheetPicker on '" + object().path() + "': the blank sheet " +
               (blank ? "'" + blank->name() + "' is not the picture's size" : "is missing") +
               "; painting on the picture as it is.");
  } else {
    // The sheet's transparent surround becomes paper too. Lines and bands
    // paint it like any other pixel, and no card lies on it here as one does
    // in play, so their paint would stand on the board beyond the paper.
    std::vector<Colour> pixels = blank->getPixels();
    for (Colour& c : pixels) {
      if (c.a < 1.0f) c = Colour::white();
    }
    sheet.setPixels(pixels);
    sheet.upload();
  }
  chosen_ = level;
  if (Lines) {
    Lines->object().setActive(lines != nullptr);
    if (lines) Lines->sprite = makeSprite(lines, Sheet->sprite->pixelsPerUnit);
  }
  object().setActive(false);
  for (const Ref<Object>& o : Desk) {
    if (o) o->setActive(true);
  }
}

}  // namespace pindora
