// Store files from the outside: the input is written as the store file and
// opened as the game opens it; what is read must be usable, and a commit on
// top of it must work or fail cleanly.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/store.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path dir = [] {
    pindora::setLogSink([](pindora::LogLevel, const std::string&) {});
    // In memory where there is a tmpfs: the store syncs, and disks are slow.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                          : fs::temp_directory_path();
    std::string pattern = (base / "pindora-fuzz-store-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    return fs::path(pattern);
  }();
  for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  const std::string path = (dir / "store.db").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                              static_cast<std::streamsize>(size));
  {
    auto store = pindora::SqliteStore::open(path);
    if (!store) return 0;
    size_t bytes = 0;
    for (const auto& [key, value] : store->values()) {
      bytes += key.size();
      if (const auto* text = std::get_if<std::string>(&value)) bytes += text->size();
      (void)store->getInt(key, 7);
      (void)store->getText(key, "x");
    }
    (void)bytes;
    store->setInt("Money", store->getInt("Money") + 1);
    store->setText("fuzz", "written");
    store->commit();
  }
  return 0;
}
