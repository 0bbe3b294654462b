/*
 * Drives a locked colour swatch with real pointer presses through its whole life: the lock icon,
 * the price after a first tap, the purchase on a second, and the plain swatch it becomes. A small
 * shop scene is built in code around one or more swatches, with the stored balance set beforehand
 * where a test needs one. The last test builds that scene twice over one store file, because a
 * purchase has to outlive the run that made it.
 */
#include "rewards/UnlockingColor.h"

#include <gtest/gtest.h>

#include "platform/physics.h"
#include "platform/render.h"
#include "rewards/BiggerSmaller.h"
#include "rewards/Clicking.h"
#include "stencils/AutoPaintController.h"
#include "stencils/AutoSetColor.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

constexpr int kPrice = 120;

// One locked swatch "Palettes/Palette1/Red" in front of the camera, as the
// scene lays it out: picker, press effect and the lock last.
struct Palette {
  Object* swatch = nullptr;
  // A purchase takes this component off the swatch, so tests past that point ask the swatch for it
  // instead of following this pointer.
  UnlockingColor* lock = nullptr;
  AutoSetColor* asc = nullptr;
  Clicking* clicking = nullptr;
  Outline* outline = nullptr;
};

Palette addLockedSwatch(Scene& scene, Object* templates, Object* sounds, BiggerSmaller* bs,
                        Vec3 at) {
  Palette p;
  // Each call makes its own root with the same names, so several swatches end up with one and the
  // same name path, which is what the purchase is stored under.
  Object* root = scene.createObject("Palettes");
  Object* palette = scene.createObject("Palette1", root);
  p.swatch = scene.createObject("Red", palette);
  p.swatch->setTag("Color");
  p.swatch->setPosition(at);
  p.swatch->setLocalScale({0.5f, 0.5f, 0.5f});
  auto* mr = p.swatch->add<MeshRenderer>();
  mr->mesh = std::make_shared<Mesh>();
  mr->mesh->bounds.size = {1, 1, 1};
  mr->material = std::make_shared<Material>();
  mr->material->colour = {1, 0, 0, 1};
  p.swatch->add<MeshCollider>();
  p.outline = p.swatch->add<Outline>();
  p.asc = p.swatch->add<AutoSetColor>();
  p.clicking = p.swatch->add<Clicking>();
  p.lock = p.swatch->add<UnlockingColor>();
  p.lock->Price = kPrice;
  p.lock->LockSample = templates->child("Lock");
  p.lock->PriceSample = templates->child("Price");
  p.lock->BS = bs;
  // The order in which the two sources were added decides their roles: the first is the click, the
  // second the unlock sound.
  p.lock->ASClick = sounds->getAll<AudioSource>()[0];
  p.lock->ASUnlocked = sounds->getAll<AudioSource>()[1];
  return p;
}

// A scene with a camera, the palette controller, the lock and price
// templates under a switched-off root, two sounds and the swell.
struct ShopScene {
  explicit ShopScene(Scene& sc, int swatches = 1) : scene(sc) {
    scene.beginBuild();
    Object* cam = scene.createObject("Camera");
    cam->setTag("MainCamera");
    cam->add<Camera>();
    cam->setPosition({0, 0, -10});
    Object* pc = scene.createObject("PaintController");
    pc->setTag("PaintController");
    apc = pc->add<AutoPaintController>();
    pc->add<AudioSource>();
    Object* templates = scene.createObject("Templates");
    templates->setActive(false);
    scene.createObject("Lock", templates);
    scene.createObject("Price", templates)->add<TextMesh>();
    Object* sounds = scene.createObject("Sounds");
    sounds->add<AudioSource>()->clip = clip();
    sounds->add<AudioSource>()->clip = clip();
    Object* swell = scene.createObject("Swell");
    bs = swell->add<BiggerSmaller>();
    // Starts disabled so that a test can tell from the enabled flag that a second tap set it off.
    bs->setEnabled(false);
    for (int i = 0; i < swatches; ++i) {
      // The first swatch sits at the origin, straight ahead of the camera, where tap() aims. The
      // others stand 3 units apart, well clear of its half-unit width.
      palettes.push_back(addLockedSwatch(scene, templates, sounds, bs, {i * 3.0f, 0, 0}));
    }
    scene.finishBuild();
    // Lets the components start, so the lock and price copies exist before a test looks for them.
    frames(1);
  }
  static AudioClipPtr clip() {
    auto c = std::make_shared<AudioClip>();
    c->length = 1;
    return c;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) scene.frame(1.0f / 60);
  }
  // A press and a release on the first swatch, through the real pointer path.
  void tap() {
    const Vec2 centre{scene.input().screenWidth / 2.0f, scene.input().screenHeight / 2.0f};
    scene.setPointer(centre, true);
    // The press needs a frame of its own; set and released between two frames it would never be
    // seen as down.
    frames(1);
    scene.setPointer(centre, false);
    frames(1);
  }
  Object* lockIcon() const { return palettes[0].swatch->child("Lock"); }
  Object* priceLabel() const { return palettes[0].swatch->child("Price"); }

  // Borrowed from the caller, so the scene must outlive this object.
  Scene& scene;
  AutoPaintController* apc = nullptr;
  BiggerSmaller* bs = nullptr;
  std::vector<Palette> palettes;
};

TEST(UnlockingColor, LockedSwatchShowsTheLockAndDoesNotPick) {
  test::SceneFixture f;
  ShopScene s(*f.scene);
  const Palette& p = s.palettes[0];
  EXPECT_EQ(p.lock->colorCode, "PalettesPalette1Red");
  ASSERT_NE(s.lockIcon(), nullptr);
  ASSERT_NE(s.priceLabel(), nullptr);
  EXPECT_TRUE(s.lockIcon()->activeSelf());
  EXPECT_FALSE(s.priceLabel()->activeSelf());
  EXPECT_EQ(s.priceLabel()->get<TextMesh>()->text, "120");
  const Vec3 lockAt = s.lockIcon()->position();
  EXPECT_NEAR(lockAt.y, 0.02f, 1e-5);
  // With the picker, press effect and outline all off, a tap on a locked swatch reaches only the
  // lock.
  EXPECT_FALSE(p.asc->enabled());
  EXPECT_FALSE(p.clicking->enabled());
  EXPECT_FALSE(p.outline->enabled());
}

TEST(UnlockingColor, FirstTapShowsThePriceForThreeSeconds) {
  test::SceneFixture f;
  // Far more than the price of 120, so an unchanged balance shows that a first tap does not buy,
  // rather than that it could not.
  f.store.setInt("Money", 1000);
  ShopScene s(*f.scene);
  Object* swatch = s.palettes[0].swatch;
  Scene& scene = *f.scene;
  const Vec2 centre{scene.input().screenWidth / 2.0f, scene.input().screenHeight / 2.0f};
  scene.setPointer(centre, true);
  f.frames(1);
  EXPECT_FLOAT_EQ(swatch->localScale().x, 0.6f);
  EXPECT_TRUE(s.palettes[0].lock->ASClick->isPlaying());
  scene.setPointer(centre, false);
  f.frames(1);
  EXPECT_FLOAT_EQ(swatch->localScale().x, 0.5f);
  EXPECT_FALSE(s.lockIcon()->activeSelf());
  EXPECT_TRUE(s.priceLabel()->activeSelf());
  EXPECT_EQ(f.store.getInt("Money"), 1000);

  // 182 frames at 60 a second is just over three seconds.
  s.frames(3 * 60 + 2);  // the price has shown long enough
  EXPECT_TRUE(s.lockIcon()->activeSelf());
  EXPECT_FALSE(s.priceLabel()->activeSelf());
  s.tap();  // starts over: only the price
  EXPECT_TRUE(s.priceLabel()->activeSelf());
  EXPECT_EQ(f.store.getInt("Money"), 1000);
  EXPECT_NE(swatch->get<UnlockingColor>(), nullptr);
}

TEST(UnlockingColor, SecondTapBuysWhenTheBalanceCoversThePrice) {
  // The exact price buys and leaves 0, 119 is one short and stays 119, and 150 buys and leaves 30.
  for (int money : {kPrice, kPrice - 1, kPrice + 30}) {
    test::SceneFixture f;
    f.store.setInt("Money", money);
    ShopScene s(*f.scene);
    const Palette& p = s.palettes[0];
    s.tap();
    s.tap();
    const bool bought = money >= kPrice;
    EXPECT_TRUE(s.bs->enabled()) << money;  // it swells either way
    EXPECT_EQ(f.store.getInt("Money"), bought ? money - kPrice : money) << money;
    // The key is "colorCode" followed by the lock's colorCode, and it is written only on a
    // purchase.
    EXPECT_EQ(f.store.has("colorCodePalettesPalette1Red"), bought) << money;
    EXPECT_EQ(p.swatch->get<UnlockingColor>() == nullptr, bought) << money;
    EXPECT_EQ(p.asc->enabled(), bought) << money;
    EXPECT_EQ(p.clicking->enabled(), bought) << money;
    EXPECT_FALSE(p.outline->enabled()) << money;  // a bought swatch is ready, not picked
    // Checked only for a purchase. The lock and price objects are still children at this point,
    // merely switched off; they are absent only from the next start on.
    EXPECT_FALSE(s.priceLabel()->activeSelf() && bought) << money;
    EXPECT_FALSE(s.lockIcon()->activeSelf()) << money;
    // The tap that buys must not also pick the colour, although it is the one that enables the
    // picker.
    EXPECT_TRUE(s.apc->gradientColor.empty()) << money;
    EXPECT_FLOAT_EQ(p.swatch->localScale().x, 0.5f) << money;
    if (bought) {
      // From now on an ordinary swatch: the next tap picks its colour.
      s.tap();
      EXPECT_EQ(s.apc->gradientColor.size(), 1u) << money;
      EXPECT_EQ(f.store.getInt("Money"), money - kPrice) << money;
    }
  }
}

TEST(UnlockingColor, BoughtColourIsUnlockedAtTheNextStartForEverySwatchOfItsPlace) {
  // A store on disk, because the second half reopens it as a new start of the game would.
  const std::string path = test::makeTempDir() + "/store.db";
  {
    // The first run lives in its own block, so its scene and store are gone before the file is
    // opened again. The scene is declared after the store, services and router it uses, and so is
    // destroyed before them.
    auto store = SqliteStore::open(path);
    store->setInt("Money", kPrice);
    HeadlessServices hs;
    UiPointerRouter router;
    Scene scene(*store);
    scene.setServices(&hs.services);
    scene.setPointerRouter(&router);
    ShopScene s(scene);
    s.tap();
    s.tap();
    ASSERT_EQ(store->getInt("Money"), 0);
  }
  auto store = SqliteStore::open(path);
  EXPECT_EQ(store->getInt("Money"), 0);
  // Enough to pay four times over, so a second charge would show in the balance.
  store->setInt("Money", 500);
  HeadlessServices hs;
  UiPointerRouter router;
  Scene scene(*store);
  scene.setServices(&hs.services);
  scene.setPointerRouter(&router);
  ShopScene s(scene, 2);  // two swatches along the same names share the key
  s.frames(1);
  for (const Palette& p : s.palettes) {
    EXPECT_EQ(p.swatch->get<UnlockingColor>(), nullptr);
    EXPECT_EQ(p.swatch->child("Lock"), nullptr);
    EXPECT_TRUE(p.asc->enabled());
    EXPECT_TRUE(p.clicking->enabled());
  }
  // The price is never taken again: the first tap picks the colour.
  s.tap();
  EXPECT_EQ(s.apc->gradientColor.size(), 1u);
  EXPECT_EQ(store->getInt("Money"), 500);
}

}  // namespace
}  // namespace pindora
