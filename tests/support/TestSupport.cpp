/*
 * Gives the unit tests a seeded scene to step frame by frame and ways to click in it. The pointer
 * helpers turn an object or interface element into a screen point, set the pointer there and run
 * one frame, so the scene handles each press or release before the next. The remaining helpers
 * handle temporary folders and paths in the source tree.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace pindora::test {

// Services and router are handed over by address; the fixture declares them before the scene, so
// the scene is destroyed first.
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
  // mkdtemp overwrites the six X characters in place, so tmpl then holds the real path.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
  return tmpl;
}

Object* addMainCamera(Scene& scene, Vec3 position) {
  Object* cam = scene.createObject("Test Camera");
  cam->setTag("MainCamera");
  cam->add<Camera>();
  cam->setPosition(position);
  return cam;
}

BoxCollider* addCollider(Object& o, Vec3 size) {
  auto* box = o.add<BoxCollider>();
  box->size = size;
  return box;
}

namespace {

Vec2 screenPointOf(SceneFixture& f, const Object& o) {
  Camera* cam = f.scene->mainCamera();
  // An ASSERT cannot return a value, so the failure is recorded here and the next line avoids the
  // null camera.
  EXPECT_NE(cam, nullptr) << "the scene has no main camera to click through";
  if (!cam) return {0, 0};
  const Vec3 p = cam->worldToScreenPoint(o.position());
  return {p.x, p.y};
}

}  // namespace

void press(SceneFixture& f, const Object& o) {
  f.scene->setPointer(screenPointOf(f, o), true);
  f.frames(1);
}

void release(SceneFixture& f, const Object& o) {
  f.scene->setPointer(screenPointOf(f, o), false);
  f.frames(1);
}

void tap(SceneFixture& f, const Object& o) {
  press(f, o);
  release(f, o);
}

void pressUi(SceneFixture& f, const UiElement& e) {
  f.scene->setPointer(e.screenRect().centre(), true);
  f.frames(1);
}

void releaseUi(SceneFixture& f, const UiElement& e) {
  f.scene->setPointer(e.screenRect().centre(), false);
  f.frames(1);
}

TempDir::TempDir(const std::string& prefix) : path_(makeTempDir(prefix)) {}

TempDir::~TempDir() {
  // With an error code, remove_all reports a failed deletion without throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string sourcePath(const std::string& relative) {
  return std::string(PINDORA_SOURCE_DIR) + "/" + relative;
}

int levelFolders(const std::string& sourceDir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(sourceDir + "/content/levels")) {
    n += e.is_directory() ? 1 : 0;
  }
  return n;
}

}  // namespace pindora::test
