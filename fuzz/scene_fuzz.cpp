// Scene files from the outside: load, build and run a few frames of the game
// with every component linked in. Inputs are read as if they stood beside the
// game's own scene, so that their includes reach its real parts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/assets.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/scenefile.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/ui.h"

using namespace pindora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    setLogSink([](LogLevel, const std::string&) {});
    return true;
  }();
  (void)quiet;
  auto file = std::make_shared<SceneFile>();
  const std::string path = std::string(PINDORA_SOURCE_DIR) + "/content/scene/fuzz-input.json";
  if (!file->loadText(path, std::string(reinterpret_cast<const char*>(data), size)) &&
      !file->parsed()) {
    return 0;
  }
  MemoryStore store;
  Assets assets(Assets::defaultRoots());
  HeadlessServices services;
  UiPointerRouter router;
  {
    Scene scene(store);
    scene.setAssets(&assets);
    scene.setServices(&services.services);
    scene.setPointerRouter(&router);
    scene.setScreenSize(640, 480);
    scene.seed(1);
    scene.setBuilder(makeSceneBuilder(file, assets));
    if (scene.loadInitial()) {
      for (int i = 0; i < 3; ++i) scene.frame(1.0f / 60.0f);
    }
  }
  return 0;
}
