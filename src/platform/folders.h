#pragma once
// Where the game keeps files on the desktop, following the XDG base and
// user directories.

#include <string>

namespace pindora {

// The user's home folder, or empty when there is none.
std::string homeFolder();
// $XDG_CACHE_HOME/pindora, else ~/.cache/pindora.
std::string cacheFolder();
// The user's pictures folder ($XDG_PICTURES_DIR, else XDG_PICTURES_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures) with "Pindora" inside.
std::string picturesFolder();
// The folder of a store file: the app's private data folder.
std::string dataFolderOf(const std::string& storePath);

}  // namespace pindora
