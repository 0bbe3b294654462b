/*
 * Checks how pressing and releasing changes an object's scale, sound and draw order, for scene
 * objects with colliders and for interface elements on a canvas. Each test starts a scene that is
 * already open for building, adds its objects and components, then closes it with build() before
 * sending any press. The fixture's tagged sound source stays reachable, so a test can tell whether
 * it or the object's own source played.
 */
#include "rewards/Clicking.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "rewards/UIClicking.h"
#include "support/TestSupport.h"

namespace pindora {
namespace {

AudioClipPtr clip() {
  auto c = std::make_shared<AudioClip>();
  c->length = 1;
  return c;
}

struct ClickScene : test::SceneFixture {
  AudioSource* paintSound = nullptr;
  ClickScene() {
    scene->beginBuild();
    Object* pc = scene->createObject("PaintController");
    pc->setTag("PaintController");
    paintSound = pc->add<AudioSource>();
    paintSound->clip = clip();
  }
  Object* add(const char* name, const char* tag, Vec3 scale) {
    Object* o = scene->createObject(name);
    if (tag) o->setTag(tag);
    o->setLocalScale(scale);
    return o;
  }
  void build() {
    scene->finishBuild();
    // Running one frame here lets the first test read the fallback AS straight after build().
    frames(1);
  }
};

TEST(Clicking, PressSwellsRelativeToTheCurrentScaleAndReleaseUndoesIt) {
  ClickScene s;
  test::addMainCamera(*s.scene);
  Object* o = s.add("Button", nullptr, {1, 2, 3});
  test::addCollider(*o);
  auto* c = o->add<Clicking>();
  s.build();
  EXPECT_EQ(c->AS.get(), s.paintSound);  // no sound of its own: the palette's

  test::press(s, *o);
  // Each axis grows by a fifth of itself: 2 becomes 2.4, where a flat 0.2 would give 2.2.
  EXPECT_EQ(o->localScale(), Vec3(1.2f, 2.4f, 3.6f));
  EXPECT_TRUE(s.paintSound->isPlaying());
  test::release(s, *o);
  EXPECT_EQ(o->localScale(), Vec3(1, 2, 3));

  // A press without its release leaves the object larger; the next press
  // grows it by the same primal step. No pointer presses twice without a
  // release, so these two go to the callback itself.
  c->onPointerPress();
  c->onPointerPress();
  // The steps add up, 1 + 0.2 + 0.2 = 1.4; compounding would give 1.44.
  EXPECT_FLOAT_EQ(o->localScale().x, 1.4f);
}

TEST(Clicking, HeldStencilCardIsDrawnOnTop) {
  ClickScene s;
  Object* card = s.add("Card", "Stencil", {1, 1, 1});
  auto* spr = card->add<SpriteRenderer>();
  // Starting at 3 rather than 10 makes both the raise and the restore visible.
  spr->sortingOrder = 3;
  auto* own = card->add<AudioSource>();
  own->clip = clip();
  auto* c = card->add<Clicking>();
  // Assigned before build(), so the palette's source must stay silent below.
  c->AS = own;
  test::addMainCamera(*s.scene);
  test::addCollider(*card);
  s.build();

  test::press(s, *card);
  EXPECT_EQ(spr->sortingOrder, 10);
  EXPECT_TRUE(own->isPlaying());
  EXPECT_FALSE(s.paintSound->isPlaying());
  test::release(s, *card);
  EXPECT_EQ(spr->sortingOrder, 3);
}

TEST(UIClicking, PressAndReleaseOfAnInterfaceElementCancelOut) {
  ClickScene s;
  Object* canvas = s.scene->createObject("Canvas");
  canvas->add<UiCanvas>();
  Object* o = s.scene->createObject("Button", canvas);
  o->setLocalScale({2, 2, 2});
  auto* image = o->add<UiImage>();
  image->raycastTarget = true;
  auto* source = o->add<AudioSource>();
  source->clip = clip();
  auto* c = o->add<UIClicking>();
  c->AS = source;
  s.build();

  test::pressUi(s, *image);
  EXPECT_EQ(o->localScale(), Vec3(2.4f, 2.4f, 2.4f));
  EXPECT_TRUE(source->isPlaying());
  test::releaseUi(s, *image);
  EXPECT_EQ(o->localScale(), Vec3(2, 2, 2));
}

}  // namespace
}  // namespace pindora
