// One picture of the whole set: every level's finished picture, as the bot
// coloured it, in a grid with its number and name, so anyone can see all the
// levels at a glance.
#pragma once

#include <filesystem>

namespace levelbuild {

inline constexpr int kSheetColumns = 6;

// Reads <contentDir>/levels/levels.json for the levels and their names and
// <picturesDir>/level-01.png, ... for the pictures (as pindora-sim
// --autoplay-all --pictures writes them), and writes the grid to out as a
// PNG. Throws LevelError naming the first missing or unreadable picture; out
// is then left as it was.
void writeContactSheet(const std::filesystem::path& contentDir,
                       const std::filesystem::path& picturesDir, const std::filesystem::path& out);

}  // namespace levelbuild
