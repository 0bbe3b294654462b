// Misuse of the engine by the code that drives it is a programming error:
// asserts stop it at once in builds that keep them, rather than letting it
// run on with a scene in a state no callback expects.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/scene.h"
#include "platform/store.h"
#include "platform/texture.h"

namespace pindora {

struct Misuse {
  const char* name;
  std::function<void()> run;
  const char* message;  // part of the assert's text
};

void PrintTo(const Misuse& m, std::ostream* os) {
  *os << m.name;
}

class MisuseTest : public testing::TestWithParam<Misuse> {};

TEST_P(MisuseTest, StopsWithItsAssert) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are compiled out of this build";
#else
  // The store's writer thread makes a plain fork unsafe.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(GetParam().run(), GetParam().message);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Engine, MisuseTest,
    testing::Values(Misuse{"ParentUnderOwnChild",
                           [] {
                             MemoryStore store;
                             Scene scene(store);
                             Object* parent = scene.createObject("parent");
                             Object* child = scene.createObject("child", parent);
                             parent->setParent(child, false);
                           },
                           "cannot parent an object under itself"},
                    Misuse{"ServicesBeforeSetServices",
                           [] {
                             MemoryStore store;
                             Scene scene(store);
                             (void)scene.services();
                           },
                           "call setServices"},
                    Misuse{"LoadWithoutBuilder",
                           [] {
                             MemoryStore store;
                             Scene scene(store);
                             scene.loadInitial();
                           },
                           "setBuilder"},
                    Misuse{"TextureOfNoPixels", [] { Texture t(0, 4); }, "sizes must be positive"}),
    [](const testing::TestParamInfo<Misuse>& info) { return std::string(info.param.name); });

}  // namespace pindora
