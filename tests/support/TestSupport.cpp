#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace pindora::test {

SceneFixture::SceneFixture() : scene(std::make_unique<Scene>(store)) {
  scene->setServices(&services.services);
  scene->setPointerRouter(&router);
  scene->seed(1);
}

void SceneFixture::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) scene->frame(dt);
}

std::string makeTempDir(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
  return tmpl;
}

TempDir::TempDir(const std::string& prefix) : path_(makeTempDir(prefix)) {}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string sourcePath(const std::string& relative) {
  return std::string(PINDORA_SOURCE_DIR) + "/" + relative;
}

}  // namespace pindora::test
