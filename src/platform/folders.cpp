#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pindora {

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path.
std::string absoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

// The value of XDG_PICTURES_DIR in user-dirs.dirs: a quoted path that is
// absolute or starts with $HOME/, as xdg-user-dirs writes it.
std::string userDirsPictures(const std::string& home) {
  std::string config = absoluteEnv("XDG_CONFIG_HOME");
  if (config.empty()) {
    if (home.empty()) return "";
    config = home + "/.config";
  }
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
    std::string v = line.substr(at + key.size());
    if (v.size() < 2 || v.front() != '"') continue;
    size_t close = v.find('"', 1);
    if (close == std::string::npos) continue;
    v = v.substr(1, close - 1);
    if (v.rfind("$HOME", 0) == 0 && (v.size() == 5 || v[5] == '/')) {
      if (home.empty()) continue;
      v = home + v.substr(5);
    }
    if (!v.empty() && v[0] == '/') found = v;  // the last valid line wins
  }
  return found;
}

}  // namespace

std::string homeFolder() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

std::string cacheFolder() {
  std::string base = absoluteEnv("XDG_CACHE_HOME");
  if (base.empty()) {
    std::string home = homeFolder();
    base = home.empty() ? fs::temp_directory_path().string() : home + "/.cache";
  }
  return base + "/pindora";
}

std::string picturesFolder() {
  std::string home = homeFolder();
  // An exported XDG_PICTURES_DIR overrides the file, as it does for the
  // session that exported it.
  std::string base = absoluteEnv("XDG_PICTURES_DIR");
  if (base.empty()) base = userDirsPictures(home);
  if (base.empty()) base = home.empty() ? fs::temp_directory_path().string() : home + "/Pictures";
  return base + "/Pindora";
}

std::string dataFolderOf(const std::string& storePath) {
  fs::path folder = fs::path(storePath).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

}  // namespace pindora
