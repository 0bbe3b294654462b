#pragma once
// Shared fixtures for the unit tests.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/services.h"
#include "platform/store.h"
#include "platform/ui.h"

namespace pindora::test {

// A scene on an in-memory store with headless services and the interface
// router, screen 1280 x 720, fixed seed.
struct SceneFixture {
  SceneFixture();
  MemoryStore store;
  HeadlessServices services;
  UiPointerRouter router;
  std::unique_ptr<Scene> scene;

  // Runs n frames of dt seconds each.
  void frames(int n, float dt = 1.0f / 60.0f);
};

// Scene builders shared by the tests.

// The main camera at position, looking along +z: from (0, 0, -10) it sees
// the plane z = 0 about the origin.
Object* addMainCamera(Scene& scene, Vec3 position = {0, 0, -10});
// Gives o a box collider of the given size, so that the pointer can hit it.
BoxCollider* addCollider(Object& o, Vec3 size = {1, 1, 1});

// The pointer on o's collider through the scene's input path, as a player's
// click is: o's screen point from the main camera, pressed for one frame,
// then released for one.
void press(SceneFixture& f, const Object& o);
void release(SceneFixture& f, const Object& o);
void tap(SceneFixture& f, const Object& o);
// The pointer on an interface element through the same path: the middle of
// its screen rectangle, pressed for one frame, then released for one.
void pressUi(SceneFixture& f, const UiElement& e);
void releaseUi(SceneFixture& f, const UiElement& e);

// A fresh empty directory under the system's temporary folder.
std::string makeTempDir(const std::string& prefix = "pindora-test");
// The levels the game ships: one per folder of content/levels.
int levelFolders(const std::string& sourceDir);

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "pindora-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
// Source tree path of a test data file.
std::string sourcePath(const std::string& relative);

}  // namespace pindora::test

// A component type that a test defines for itself: registered when the test
// program starts, since no folder lists it.
#define PINDORA_TEST_COMPONENT(Type)                                \
  void pindoraRegister_##Type();                                    \
  [[maybe_unused]] static const bool pindoraTestRegistered_##Type = \
      (pindoraRegister_##Type(), true);                             \
  PINDORA_COMPONENT(Type)
