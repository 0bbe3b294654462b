#include <gtest/gtest.h>

#include <fstream>

#include "platform/png.h"
#include "platform/render.h"
#include "platform/scenefile.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

// Paint left on a texture in one play must not show after the scene is
// loaded again: cards and pictures come back as their files hold them.
TEST(SceneReload, TexturesAndNamedMaterialsComeBackFresh) {
  std::string dir = test::makeTempDir();
  Texture white(4, 4);
  std::vector<Colour> px(16, Colour::white());
  white.setPixels(px);
  ASSERT_TRUE(savePng(white, dir + "/card.png"));
  auto file = std::make_shared<SceneFile>();
  ASSERT_TRUE(file->loadText(dir + "/scene.json", R"({
    "materials": {"Card": {"textures": {"_MainTex": "card.png"}}},
    "objects": [
      {"name": "Card", "components": [{"type": "SpriteRenderer", "sprite": "card.png"}]},
      {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "Card"}]}
    ]})"));
  Assets assets({dir});
  test::SceneFixture f;
  f.scene->setAssets(&assets);
  f.scene->setBuilder(makeSceneBuilder(file, assets));
  ASSERT_TRUE(f.scene->loadInitial());

  auto sprite = [&] { return f.scene->find("Card")->get<SpriteRenderer>()->sprite->texture; };
  auto material = [&] { return f.scene->find("Box")->get<MeshRenderer>()->material; };
  TexturePtr first = sprite();
  EXPECT_EQ(material()->mainTexture(), first);  // one path is one texture within a build
  first->setPixel(1, 1, Colour::blue());
  material()->colour = Colour::gray();

  f.scene->loadScene();
  f.frames(1);
  TexturePtr second = sprite();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->getPixel(1, 1), Colour::white());
  EXPECT_EQ(material()->mainTexture(), second);
  EXPECT_EQ(material()->colour, Colour::white());
}

}  // namespace
}  // namespace pindora
