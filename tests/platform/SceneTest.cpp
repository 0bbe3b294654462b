/*
 * Pins down how a scene runs its components: callback order, end-of-frame destruction, reloads,
 * routines, look-ups, pointer input and world transforms. A typical test gives the fixture's scene
 * a builder, calls loadInitial to run it, advances frames and compares the result with an expected
 * list. Small components write their callbacks as text into a journal the test owns, so one list
 * comparison checks both what ran and in what order. Tests clear the journal between steps, so
 * each expected list covers only what happened since the last clear. The builder must be set
 * before the load, and a reload runs the same builder again.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "support/TestSupport.h"

namespace pindora {

// Records every callback it gets, with its label, into a shared journal.
class Recorder : public Component {
 public:
  std::string label;
  std::vector<std::string>* journal = nullptr;
  // One single reference and one list, so that the copy test can check remapping in both forms.
  Ref<Object> target;
  std::vector<Ref<Object>> others;
  // Switches this object off from inside its own update when set.
  bool deactivateSelfOnUpdate = false;

  void onCreate() override { log("create"); }
  void onEnable() override { log("enable"); }
  void onDisable() override { log("disable"); }
  void onStart() override { log("start"); }
  void onUpdate() override {
    log("update");
    // The disable callback runs inside this call, so its entry lands before the next component's
    // update.
    if (deactivateSelfOnUpdate) object().setActive(false);
  }
  void onPointerPress() override { log("press"); }
  void onPointerDrag() override { log("drag"); }
  void onPointerRelease() override { log("release"); }

 private:
  void log(const char* what) {
    // The pointer can still be null here: on a live, active object add() runs create and enable
    // before the caller has had a chance to set it.
    if (journal) journal->push_back(label + ":" + what);
  }
};

// Only these three fields are listed; tests set journal and deactivateSelfOnUpdate directly on the
// component.
PINDORA_TEST_COMPONENT(Recorder) {
  t.field("label", &Recorder::label);
  t.field("target", &Recorder::target);
  t.field("others", &Recorder::others);
}

namespace {

using test::SceneFixture;
using Journal = std::vector<std::string>;

// Label and journal are set after add(). Inside a builder the callbacks wait for the load to
// finish, so they are all recorded; on a live, active object create and enable have already run
// and leave no entry.
Recorder* addRecorder(Object* o, const std::string& label, Journal& j) {
  auto* r = o->add<Recorder>();
  r->label = label;
  r->journal = &j;
  return r;
}

TEST(SceneLifecycle, LoadRunsCreateEnableInOrderThenStartBeforeFirstUpdate) {
  SceneFixture f;
  Journal j;
  // Four cases in one scene: a plain component, one with a lower order, one switched off, and one
  // on an inactive object.
  f.scene->setBuilder([&](Scene& s) {
    addRecorder(s.createObject("A"), "a", j);
    auto* late = addRecorder(s.createObject("B"), "b", j);
    late->setExecutionOrder(-5);  // runs before a despite coming later
    auto* off = addRecorder(s.createObject("C"), "c", j);
    off->setEnabled(false);
    Object* hidden = s.createObject("D");
    hidden->setActive(false);
    addRecorder(hidden, "d", j);
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  // Create and enable run as a pair for one component before the next one gets its turn. C is
  // switched off, so it is created but not enabled; D is inactive, so it gets neither.
  EXPECT_EQ(j, (Journal{"b:create", "b:enable", "a:create", "a:enable", "c:create"}));
  j.clear();
  f.frames(1);
  // All pending starts run before the first update, both in execution order: -5 puts b ahead of a.
  EXPECT_EQ(j, (Journal{"b:start", "a:start", "b:update", "a:update"}));

  // A switched-off component starts only once it is switched on, next frame.
  j.clear();
  // The enable callback runs inside the call, while start waits for the next frame.
  f.scene->find("C")->get<Recorder>()->setEnabled(true);
  EXPECT_EQ(j, (Journal{"c:enable"}));
  j.clear();
  f.frames(1);
  EXPECT_EQ(j, (Journal{"c:start", "b:update", "a:update", "c:update"}));

  // Switching off and a new order count from the next update on.
  j.clear();
  f.scene->find("B")->get<Recorder>()->setEnabled(false);
  // -9 is below B's -5, so C now leads even after B comes back.
  f.scene->find("C")->get<Recorder>()->setExecutionOrder(-9);
  f.frames(1);
  EXPECT_EQ(j, (Journal{"b:disable", "c:update", "a:update"}));
  j.clear();
  f.scene->find("B")->get<Recorder>()->setEnabled(true);
  f.frames(1);
  // B returns without a second start: a component starts once, however often it is switched off
  // and on.
  EXPECT_EQ(j, (Journal{"b:enable", "c:update", "b:update", "a:update"}));
  j.clear();
  f.scene->find("A")->get<Recorder>()->setExecutionOrder(-20);
  f.frames(1);
  EXPECT_EQ(j, (Journal{"a:update", "c:update", "b:update"}));

  // An inactive object is created the first time it becomes active.
  j.clear();
  f.scene->find("D")->setActive(true);
  EXPECT_EQ(j, (Journal{"d:create", "d:enable"}));
  f.scene->find("D")->setActive(false);
  f.scene->find("D")->setActive(true);
  // Creation happens only on the first activation; later switches give just disable and enable. No
  // frame has run since, so there is no start either.
  EXPECT_EQ(j, (Journal{"d:create", "d:enable", "d:disable", "d:enable"}));
}

// A destroyed component keeps running to the end of its frame, is disabled
// there, and its object carries on without it.
TEST(SceneLifecycle, ADestroyedComponentIsDisabledAtTheEndOfTheFrame) {
  SceneFixture f;
  Journal j;
  Recorder* r = nullptr;
  f.scene->setBuilder([&](Scene& s) {
    Object* a = s.createObject("A");
    r = addRecorder(a, "a", j);
    addRecorder(a, "b", j);
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  j.clear();
  r->destroy();
  EXPECT_TRUE(r->destroyed());
  // The frame is run in its two halves here, step and then endFrame, to show that the disable
  // comes from the second one.
  f.scene->step(1.0f / 60);
  EXPECT_EQ(j, (Journal{"a:update", "b:update"}));
  f.scene->endFrame();
  EXPECT_EQ(j, (Journal{"a:update", "b:update", "a:disable"}));
  j.clear();
  f.frames(1);
  EXPECT_EQ(j, (Journal{"b:update"}));
  Object* a = f.scene->find("A");
  ASSERT_NE(a, nullptr);
  // get returns the object's first component of the type; with a gone, that is b.
  EXPECT_EQ(a->get<Recorder>()->label, "b");
}

// Copies a template that refers to its own child, to itself and to an object outside it.
// References within the copied tree must point into the copy, and the others must stay as they
// were.
TEST(SceneLifecycle, CopiesAreCreatedInsideTheCopyCallAndRemapInnerReferences) {
  SceneFixture f;
  Journal j;
  Object* outside = nullptr;
  f.scene->setBuilder([&](Scene& s) {
    outside = s.createObject("Outside");
    Object* tmpl = s.createObject("Template");
    // Switched off before the load, so the template never runs callbacks and the journal stays
    // empty until a copy is activated.
    tmpl->setActive(false);
    Object* child = s.createObject("Child", tmpl);
    auto* r = addRecorder(tmpl, "t", j);
    r->target = child;
    r->others = {Ref<Object>(outside), Ref<Object>(tmpl)};
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  EXPECT_TRUE(j.empty());

  const Object& tmpl = *f.scene->find("Template");
  Object* copy = f.scene->instantiate(tmpl);
  // Inactive template: the copy is inactive too, so nothing ran yet.
  EXPECT_TRUE(j.empty());
  copy->setActive(true);
  // The entries carry the template's label and reach j, so label and journal came over with the
  // copy before its creation ran.
  EXPECT_EQ(j, (Journal{"t:create", "t:enable"}));

  auto* rc = copy->get<Recorder>();
  rc->journal = &j;
  EXPECT_EQ(rc->target.get(), copy->child("Child"));
  EXPECT_EQ(rc->others[0].get(), outside);  // outside the subtree: unchanged
  EXPECT_EQ(rc->others[1].get(), copy);     // the template root maps to the copy
  // The remapping must change the copy alone; the template still points at its own child.
  EXPECT_EQ(tmpl.get<Recorder>()->target.get(), tmpl.child("Child"));

  // A copy of an active object runs its creation and enabling inside the call.
  Object* active = f.scene->createObject("Active");
  Journal k;
  addRecorder(active, "x", k);  // added after the load: created at once, journal set after
  f.scene->instantiate(*active);
  // Only the copy's entries are here. The original was created inside add(), before its journal
  // was set.
  EXPECT_EQ(k, (Journal{"x:create", "x:enable"}));
}

TEST(SceneLifecycle, DestructionWaitsForTheEndOfTheFrame) {
  SceneFixture f;
  Journal j;
  f.scene->setBuilder([&](Scene& s) {
    addRecorder(s.createObject("A"), "a", j);
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  Object* a = f.scene->find("A");
  // A Ref turns empty once its object is really gone, which a raw pointer could not show.
  Ref<Object> ref(a);
  j.clear();
  a->destroy();
  a->destroy();                      // a second call does nothing
  EXPECT_EQ(f.scene->find("A"), a);  // still found until the end of the frame
  f.scene->step(1.0f / 60);
  EXPECT_EQ(j, (Journal{"a:update"}));  // and still runs
  f.scene->endFrame();
  EXPECT_EQ(j, (Journal{"a:update", "a:disable"}));
  EXPECT_EQ(f.scene->find("A"), nullptr);
  EXPECT_FALSE(ref);
}

TEST(SceneLifecycle, ObjectSwitchingItselfOffInUpdateStopsCleanly) {
  SceneFixture f;
  Journal j;
  f.scene->setBuilder([&](Scene& s) {
    addRecorder(s.createObject("A"), "a", j)->deactivateSelfOnUpdate = true;
    addRecorder(s.createObject("B"), "b", j);
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  j.clear();
  f.frames(2);
  // Two frames ran: in the first a updates, is disabled at once, and b still gets its turn; in the
  // second only b updates.
  EXPECT_EQ(j, (Journal{"a:start", "b:start", "a:update", "a:disable", "b:update", "b:update"}));
}

// Keeps its object across reloads. Each reload builds another tagged object, and the newcomer
// finds the kept one and destroys itself.
class Survivor : public Component {
 public:
  // Shared by all instances, so a test must reset it before its first load.
  static inline int creations = 0;
  void onCreate() override {
    // Counted before the duplicate check, so copies that remove themselves are included.
    ++creations;
    // A reload brings a second copy; the one already kept wins.
    for (Object* o : scene().findAllWithTag("Keep")) {
      if (o != &object()) {
        // Destruction waits for the end of the frame, so the return is needed: without it the
        // duplicate would go on to mark itself as kept.
        object().destroy();
        return;
      }
    }
    object().dontDestroyOnLoad();
  }
};
PINDORA_TEST_COMPONENT(Survivor) {}

TEST(SceneLoading, SurvivorOutlivesTwoReloadsAndItsDuplicatesGo) {
  SceneFixture f;
  f.scene->setBuilder([](Scene& s) {
    Object* keep = s.createObject("Keeper");
    keep->setTag("Keep");
    keep->add<Survivor>();
    s.createObject("Ordinary");
    return true;
  });
  Survivor::creations = 0;
  ASSERT_TRUE(f.scene->loadInitial());
  Object* first = f.scene->findWithTag("Keep");
  Object* ordinary = f.scene->find("Ordinary");
  // Taken before the reload, since the raw pointer must not be used once the old scene is gone.
  Ref<Object> ordinaryRef(ordinary);
  for (int reload = 0; reload < 2; ++reload) {
    f.scene->loadScene();
    // The load takes place at the end of the first frame; the second gives the duplicate's
    // deferred destruction time to finish.
    f.frames(2);
    EXPECT_EQ(f.scene->findAllWithTag("Keep").size(), 1u);
    EXPECT_EQ(f.scene->findWithTag("Keep"), first);
  }
  // One creation from the first load and one from each of the two reloads: 1 + 2 = 3.
  EXPECT_EQ(Survivor::creations, 3);
  EXPECT_FALSE(ordinaryRef);  // the old scene's objects are gone
  EXPECT_NE(f.scene->find("Ordinary"), nullptr);
  // The initial load is not counted, only the two reloads.
  EXPECT_EQ(f.scene->loadsCompleted(), 2);
}

// A load started asynchronously is held by default: allowActivation is not touched until the test
// releases it.
TEST(SceneLoading, HeldLoadStopsAtNineTenthsUntilReleased) {
  SceneFixture f;
  int builds = 0;
  f.scene->setBuilder([&](Scene& s) {
    ++builds;
    s.createObject("Root");
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  auto load = f.scene->loadSceneAsync();
  EXPECT_FLOAT_EQ(load->progress(), 0.0f);
  f.frames(30);
  // However many frames pass, progress stays at 0.9, and the builder has not run a second time:
  // the new scene is built only on release.
  EXPECT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->done());
  EXPECT_EQ(builds, 1);
  load->allowActivation = true;
  f.frames(1);
  EXPECT_TRUE(load->done());
  EXPECT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(builds, 2);
}

// Writes the frame number after each kind of wait. The journal must be set before the start
// callback, as run() uses it without a check.
class Waiter : public Component {
 public:
  std::vector<std::string>* journal = nullptr;
  void onStart() override { startRoutine(run()); }
  Routine run() {
    journal->push_back("begin@" + std::to_string(scene().frameCount()));
    co_await WaitSeconds{0.5f};
    journal->push_back("half@" + std::to_string(scene().frameCount()));
    co_await EndOfFrame{};
    journal->push_back("eof@" + std::to_string(scene().frameCount()));
    co_await NextFrame{};
    journal->push_back("next@" + std::to_string(scene().frameCount()));
  }
};
PINDORA_TEST_COMPONENT(Waiter) {}

TEST(SceneRoutines, WaitTimeEndOfFrameAndNextFrame) {
  SceneFixture f;
  Journal j;
  f.scene->setBuilder([&](Scene& s) {
    s.createObject("W")->add<Waiter>()->journal = &j;
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  // Far more frames than the routine needs, so a step that resumed twice would show up as an extra
  // entry.
  f.frames(40, 0.1f);
  // 0.5 s at 0.1 s steps: started on frame 1 (t=0.1), due at t>=0.6, frame 6.
  EXPECT_EQ(j, (Journal{"begin@1", "half@6", "eof@6", "next@7"}));
}

// Ten frames of 0.1 s at half speed give 10 x 0.05 = 0.5 s of game time, and deltaTime reports the
// scaled 0.05.
TEST(SceneRoutines, TimeScaleSlowsGameTime) {
  SceneFixture f;
  f.scene->setBuilder([](Scene&) { return true; });
  ASSERT_TRUE(f.scene->loadInitial());
  f.scene->setTimeScale(0.5f);
  f.frames(10, 0.1f);
  EXPECT_NEAR(f.scene->time(), 0.5, 1e-6);
  EXPECT_FLOAT_EQ(f.scene->deltaTime(), 0.05f);
}

// A is inactive and comes first, so a look-up that ignored activity would return it instead of B.
TEST(SceneLookups, TagsChildrenAndPaths) {
  SceneFixture f;
  f.scene->setBuilder([](Scene& s) {
    Object* a = s.createObject("A");
    a->setTag("T");
    a->setActive(false);
    Object* b = s.createObject("B");
    b->setTag("T");
    Object* c = s.createObject("C", b);
    Object* d = s.createObject("D", c);
    d->setTag("T");
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  EXPECT_EQ(f.scene->findWithTag("T"), f.scene->find("B"));  // inactive A is skipped
  // B and D: the search goes down into children but leaves out the inactive A.
  EXPECT_EQ(f.scene->findAllWithTag("T").size(), 2u);
  EXPECT_EQ(f.scene->find("B/C/D"), f.scene->find("B")->child("C/D"));
  // A leading # looks an object up by tag instead of by name.
  EXPECT_EQ(f.scene->find("#T"), f.scene->find("B"));
  // B exists but has no child X; a path that breaks off part way gives null, not the last object
  // found.
  EXPECT_EQ(f.scene->find("B/X"), nullptr);
  EXPECT_EQ(f.scene->find("B/C/D")->path(), "B/C/D");
}

// A tag's first object is remembered between look-ups; every change that
// can move it is seen at the next one.
TEST(SceneLookups, ATagFollowsEveryChangeOfTheTree) {
  SceneFixture f;
  f.scene->setBuilder([](Scene& s) {
    s.createObject("A")->setTag("T");
    s.createObject("B")->setTag("T");
    s.createObject("Holder");
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  Scene& s = *f.scene;
  Object* a = s.find("A");
  Object* b = s.find("B");
  using All = std::vector<Object*>;
  EXPECT_EQ(s.findWithTag("T"), a);
  EXPECT_EQ(s.findAllWithTag("T"), (All{a, b}));
  // The look-up just before has stored A as the first match, so this change must make the scene
  // drop it.
  a->setActive(false);
  EXPECT_EQ(s.findWithTag("T"), b);
  EXPECT_EQ(s.findAllWithTag("T"), All{b});
  a->setActive(true);
  EXPECT_EQ(s.findWithTag("T"), a);
  a->setTag("Other");
  EXPECT_EQ(s.findWithTag("T"), b);
  EXPECT_EQ(s.findAllWithTag("T"), All{b});
  a->setTag("T");
  // A itself stays active here; being under a switched-off parent is enough to hide it from the
  // search.
  s.find("Holder")->setActive(false);
  a->setParent(s.find("Holder"));  // under an inactive parent: not found
  EXPECT_EQ(s.findWithTag("T"), b);
  EXPECT_EQ(s.findAllWithTag("T"), All{b});
  Object* c = s.createObject("C");
  c->setTag("New");
  EXPECT_EQ(s.findWithTag("New"), c);
  EXPECT_EQ(s.findAllWithTag("New"), All{c});
  c->destroy();
  EXPECT_EQ(s.findWithTag("New"), c);  // until the end of the frame
  f.frames(1);
  EXPECT_EQ(s.findWithTag("New"), nullptr);
  EXPECT_EQ(s.findAllWithTag("New"), All{});
}

// Searches before and after each change, so that a list kept from the last search would be caught
// out of date.
TEST(SceneLookups, AComponentSearchFollowsEveryChangeOfTheTree) {
  SceneFixture f;
  Journal j;
  f.scene->setBuilder([&](Scene& s) {
    addRecorder(s.createObject("A"), "a", j);
    s.createObject("Holder");
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  Scene& s = *f.scene;
  Object* a = s.find("A");
  auto labels = [&](bool includeInactive = false) {
    std::vector<std::string> out;
    for (Recorder* r : s.findComponents<Recorder>(includeInactive)) out.push_back(r->label);
    return out;
  };
  using L = std::vector<std::string>;
  EXPECT_EQ(labels(), L{"a"});
  // Added to a live object, so the next search must already include it.
  Recorder* b = addRecorder(a, "b", j);
  EXPECT_EQ(labels(), (L{"a", "b"}));
  a->setActive(false);
  EXPECT_EQ(labels(), L{});
  EXPECT_EQ(labels(true), (L{"a", "b"}));
  a->setActive(true);
  // The copy's components keep their labels, so a and b appear twice, the copy's after the
  // original's.
  Object* copy = s.instantiate(*a, s.find("Holder"));
  EXPECT_EQ(labels(), (L{"a", "b", "a", "b"}));
  // Moved out first, so that switching Holder off cannot hide the copy and all four stay found.
  copy->setParent(nullptr);
  s.find("Holder")->setActive(false);
  EXPECT_EQ(labels().size(), 4u);
  b->destroy();
  f.frames(1);
  // Only the original lost its b; the copy's b is a separate component and stays.
  EXPECT_EQ(labels(), (L{"a", "a", "b"}));
  copy->destroy();
  f.frames(1);
  EXPECT_EQ(labels(), L{"a"});
}

// Two scenes with the same seed must give the same sequence, each from its own generator. Both
// ends of the range, 0 and 1, are allowed.
TEST(SceneRandom, SeedRepeatsAndStaysInRange) {
  test::SceneFixture f1, f2;
  f1.scene->seed(7);
  f2.scene->seed(7);
  for (int i = 0; i < 1000; ++i) {
    float a = f1.scene->random();
    EXPECT_EQ(a, f2.scene->random());
    EXPECT_GE(a, 0.0f);
    EXPECT_LE(a, 1.0f);
  }
}

TEST(SceneInput, PressDragReleaseOnColliderAndUiTakesPriority) {
  SceneFixture f;
  Journal j;
  f.scene->setBuilder([&](Scene& s) {
    Object* cam = s.createObject("Camera");
    cam->setTag("MainCamera");
    cam->add<Camera>();
    cam->setPosition({0, 10, 0});
    // Pitched 90 degrees from a height of 10, the camera looks straight down at the box, which
    // lies at the origin.
    cam->setEulerAngles({90, 0, 0});
    Object* box = s.createObject("Box");
    box->add<BoxCollider>()->size = {2, 0.1f, 2};
    addRecorder(box, "box", j);
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  // Drops the create, enable and start entries of the first frame, leaving only pointer callbacks
  // and updates to come.
  j.clear();
  Vec2 centre(640, 360);
  f.scene->setPointer(centre, true);
  f.frames(1);
  f.scene->setPointer(centre + Vec2(300, 0), true);  // dragged off the box: still drags
  // Two held frames give two drags, although the pointer rests in the second one. The frame of the
  // press gives no drag of its own.
  f.frames(2);
  f.scene->setPointer(centre + Vec2(300, 0), false);
  f.frames(1);
  // The box also updates in every frame; those entries are taken out so that only pointer
  // callbacks are compared.
  std::erase(j, "box:update");
  EXPECT_EQ(j, (Journal{"box:press", "box:drag", "box:drag", "box:release"}));

  // A press beside the box hits nothing.
  j.clear();
  f.scene->setPointer({10, 10}, true);
  f.frames(1);
  f.scene->setPointer({10, 10}, false);
  f.frames(1);
  std::erase(j, "box:update");
  EXPECT_TRUE(j.empty());

  // An interface button over the box takes the press.
  Object* canvas = f.scene->createObject("Canvas");
  canvas->add<UiCanvas>();
  Object* btn = f.scene->createObject("Button", canvas);
  // Large enough to cover the point pressed below, where the box alone took the press before.
  btn->add<UiButton>()->size = {200, 200};
  j.clear();
  f.scene->setPointer(centre, true);
  f.frames(1);
  f.scene->setPointer(centre, false);
  f.frames(1);
  std::erase(j, "box:update");
  EXPECT_TRUE(j.empty());
}

TEST(SceneTransform, ParentingKeepsWorldPoseAndEulerReadsBack) {
  SceneFixture f;
  Object* p = f.scene->createObject("P");
  p->setPosition({1, 2, 3});
  p->setEulerAngles({0, 90, 0});
  p->setLocalScale({2, 2, 2});
  Object* c = f.scene->createObject("C");
  c->setPosition({1, 2, 5});
  // With true the world pose is kept and the local one worked out. C lies (0, 0, 2) from P; P's
  // scale of 2 halves that to 1, and its turn lays it along -x.
  c->setParent(p, true);
  EXPECT_NEAR(glm::distance(c->position(), Vec3(1, 2, 5)), 0, 1e-5);
  // +z of the world is -x in the parent's axes after a 90 degree turn about y.
  EXPECT_NEAR(glm::distance(c->localPosition(), Vec3(-1, 0, 0)), 0, 1e-5);
  // A move in world space is not scaled by the parent: z goes from 5 to 6, although P's scale is
  // 2.
  c->translate({0, 0, 1}, Space::World);
  EXPECT_NEAR(glm::distance(c->position(), Vec3(1, 2, 6)), 0, 1e-5);
}

// World matrices and rotations are kept between changes: a change of any
// pose or parent up the chain must reach a child's matrix, its inverse and its
// rotation read just before.
TEST(SceneTransform, EveryChangeUpTheChainReachesAChildsWorldMatrix) {
  // The chain's matrix made from the local poses alone.
  auto fresh = [](const Object* o) {
    Mat4 m(1.0f);
    for (; o; o = o->parent()) {
      // Walks from the object up to the root, putting each parent's matrix on the left, so the
      // result is root x mid x leaf. It uses no stored world matrix.
      m = glm::translate(Mat4(1.0f), o->localPosition()) * glm::mat4_cast(o->localRotation()) *
          glm::scale(Mat4(1.0f), o->localScale()) * m;
    }
    return m;
  };
  // One change to try, with a name that is shown when its checks fail.
  struct Case {
    const char* what;
    std::function<void(Object& root, Object& mid, Object& leaf, Object& other)> change;
  };
  const Case cases[] = {
      {"root local position",
       [](Object& r, Object&, Object&, Object&) {
         r.setLocalPosition({4, 0, 1});
       }},
      {"root local rotation",
       [](Object& r, Object&, Object&, Object&) {
         r.setLocalRotation(fromEuler({0, 30, 0}));
       }},
      {"root local scale",
       [](Object& r, Object&, Object&, Object&) {
         // An uneven scale is fine for the rotation check below only because Mid is turned by
         // exactly 90 degrees, so the axes stay lined up. With a slanted Mid the matrix would skew
         // and no rotation could match it.
         r.setLocalScale({1, 3, 2});
       }},
      {"mid local euler",
       [](Object&, Object& m, Object&, Object&) {
         m.setLocalEulerAngles({10, 0, 5});
       }},
      {"mid position",
       [](Object&, Object& m, Object&, Object&) {
         m.setPosition({-2, 1, 0});
       }},
      {"mid rotation",
       [](Object&, Object& m, Object&, Object&) {
         m.setRotation(fromEuler({0, 0, 45}));
       }},
      {"root euler",
       [](Object& r, Object&, Object&, Object&) {
         r.setEulerAngles({0, -60, 0});
       }},
      {"mid translate",
       [](Object&, Object& m, Object&, Object&) {
         m.translate({1, 1, 1});
       }},
      {"root turn in place",
       [](Object& r, Object&, Object&, Object&) {
         r.rotateEuler({0, 20, 0}, Space::Self);
       }},
      {"root turn in the world",
       [](Object& r, Object&, Object&, Object&) {
         r.rotateEuler({20, 0, 0}, Space::World);
       }},
      {"mid turn about a point",
       [](Object&, Object& m, Object&, Object&) {
         m.rotateAround({1, 0, 0}, {0, 1, 0}, 90);
       }},
      {"mid to the root, world not kept",
       [](Object&, Object& m, Object&, Object&) { m.setParent(nullptr, false); }},
      {"leaf under another, world not kept",
       [](Object&, Object&, Object& l, Object& o) { l.setParent(&o, false); }},
      {"root moved, then root and mid read before the leaf",
       [](Object& r, Object& m, Object&, Object&) {
         r.setLocalPosition({4, 0, 0});
         (void)r.localToWorld();
         (void)m.worldToLocal();
       }},
      {"other moved after the leaf went under it",
       [](Object&, Object&, Object& l, Object& o) {
         // The leaf's matrix is read again after the move, so it is stored under its new parent
         // before that parent changes.
         l.setParent(&o, true);
         (void)l.localToWorld();
         o.setLocalPosition({0, 9, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets its own scene, so changes do not add up from one to the next.
    SceneFixture f;
    Object* root = f.scene->createObject("Root");
    root->setLocalPosition({1, 2, 3});
    root->setLocalScale({2, 2, 2});
    Object* mid = f.scene->createObject("Mid", root);
    mid->setLocalRotation(fromEuler({0, 90, 0}));
    mid->setLocalPosition({0, 1, 0});
    Object* leaf = f.scene->createObject("Leaf", mid);
    leaf->setLocalPosition({0, 0, 2});
    Object* other = f.scene->createObject("Other");
    other->setLocalPosition({5, 0, 0});
    other->setLocalRotation(fromEuler({0, 0, 90}));
    // Read first, so that what is kept is what the change must replace.
    (void)leaf->localToWorld();
    (void)leaf->worldToLocal();
    (void)leaf->rotation();
    c.change(*root, *mid, *leaf, *other);
    // The expected matrix is made after the change, from the local poses as they now stand.
    const Mat4 want = fresh(leaf), got = leaf->localToWorld();
    const Mat4 inverse = leaf->worldToLocal();
    // The rotation turns the axes as the matrix does.
    const Vec3 turned = rotate(leaf->rotation(), Vec3(0, 0, 1));
    // The 0 in the fourth place leaves out the translation, and normalising removes the scale, so
    // only the direction is compared.
    const Vec3 axis = glm::normalize(Vec3(want * Vec4(0, 0, 1, 0)));
    EXPECT_NEAR(glm::distance(turned, axis), 0, 1e-4);
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(got[i][j], want[i][j], 1e-4) << i << "," << j;
        EXPECT_NEAR(inverse[i][j], glm::inverse(want)[i][j], 1e-4) << i << "," << j;
      }
    }
  }
}

}  // namespace
}  // namespace pindora

namespace pindora {

// A component whose callbacks run whatever the test gives it.
class Hooked : public Component {
 public:
  std::string label;
  std::vector<std::string>* journal = nullptr;
  // Each may be left empty; the callback then only makes its note, if it makes one. The hook is
  // handed the component itself, so it can reach the scene.
  std::function<void(Hooked&)> start, update, disable;

  void onStart() override {
    // Noted before the hook runs, so the entry comes ahead of whatever the hook sets off.
    note("start");
    if (start) start(*this);
  }
  void onUpdate() override {
    note("update");
    if (update) update(*this);
  }
  void onDisable() override {
    // Makes no note, so disabling never shows in journals written by this class.
    if (disable) disable(*this);
  }
  void note(const std::string& what) {
    if (journal)
      journal->push_back(label + ":" + what + "@" + std::to_string(scene().frameCount()));
  }
};
PINDORA_TEST_COMPONENT(Hooked) {}

namespace {

using Journal = std::vector<std::string>;

Hooked* hook(Object* o, const std::string& label, Journal& j, int order = 0) {
  auto* h = o->add<Hooked>();
  h->label = label;
  h->journal = &j;
  // Set after add(), so on a live object create and enable have already run when the order
  // changes; start and update still follow it.
  h->setExecutionOrder(order);
  return h;
}

TEST(SceneEdges, DisablingCallbacksMayDestroyWhatIsDyingAnyway) {
  test::SceneFixture f;
  Journal j;
  f.scene->setBuilder([&](Scene& s) {
    Object* o = s.createObject("O");
    Object* child = s.createObject("Child", o);
    Hooked* k = hook(o, "k", j);
    Hooked* p = hook(o, "p", j);
    // The raw pointers belong to the same build as the component holding them. A reload runs the
    // builder again and makes a new hook with new pointers.
    k->disable = [p, child](Hooked&) {
      p->destroy();
      child->destroy();
    };
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  f.scene->find("O")->destroy();
  f.frames(2);  // the sanitizer build catches a use after free here
  EXPECT_EQ(f.scene->find("O"), nullptr);
  f.scene->loadScene();  // the same through a reload
  f.frames(2);
  // The first reload brought O back after its destruction; this one tears that O down and so runs
  // the disable hook during a load.
  f.scene->loadScene();
  f.frames(2);
  // The hook destroyed only the old scene's objects, so the newly built O is still there.
  EXPECT_NE(f.scene->find("O"), nullptr);
}

// Counts its per-frame callbacks; Inheriting overrides them only through it.
class Counting : public Component {
 public:
  int updates = 0, fixedUpdates = 0;
  void onUpdate() override { ++updates; }
  void onFixedUpdate() override { ++fixedUpdates; }
};
class Inheriting : public Counting {};

// The scene passes over components whose class does nothing each frame; an
// override must be called however the component was made.
TEST(SceneEdges, PerFrameCallbacksReachEveryOverrideHoweverItWasMade) {
  test::SceneFixture f;
  Counting* direct = nullptr;
  Inheriting* inherited = nullptr;
  Counting* handed = nullptr;
  f.scene->setBuilder([&](Scene& s) {
    Object* o = s.createObject("O");
    direct = o->add<Counting>();
    inherited = o->add<Inheriting>();
    // Ownership goes in with the pointer, and the returned base pointer is cast back to read the
    // counters.
    handed = static_cast<Counting*>(o->addComponent(std::make_unique<Counting>()));
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(30);
  EXPECT_EQ(direct->updates, 30);
  // The number of fixed updates depends on time, not on frames, so it is only required to be above
  // zero here and equal among the three below.
  EXPECT_GT(direct->fixedUpdates, 0);
  for (const Counting* c : {static_cast<Counting*>(inherited), handed}) {
    EXPECT_EQ(c->updates, direct->updates);
    EXPECT_EQ(c->fixedUpdates, direct->fixedUpdates);
  }
}

class Stepper : public Component {
 public:
  std::vector<std::string>* journal = nullptr;
  bool started = false;
  void onUpdate() override {
    // Without this check every frame would start another routine.
    if (started) return;
    started = true;
    startRoutine(run());
  }
  Routine run() {
    journal->push_back("begin@" + std::to_string(scene().frameCount()));
    co_await NextFrame{};
    journal->push_back("next@" + std::to_string(scene().frameCount()));
    co_await WaitSeconds{0};
    journal->push_back("zero@" + std::to_string(scene().frameCount()));
  }
};
PINDORA_TEST_COMPONENT(Stepper) {}

TEST(SceneEdges, RoutineStartedInAnUpdateWaitsForTheNextFrame) {
  test::SceneFixture f;
  Journal j;
  f.scene->setBuilder([&](Scene& s) {
    s.createObject("S")->add<Stepper>()->journal = &j;
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(4);
  // The routine begins inside the update of frame 1, and NextFrame must not resume it in that same
  // frame. A wait of zero seconds still costs one frame, which gives 3.
  EXPECT_EQ(j, (Journal{"begin@1", "next@2", "zero@3"}));
}

TEST(SceneEdges, AFailedReloadRunsNothingOfTheBrokenScene) {
  test::SceneFixture f;
  Journal j;
  int builds = 0;
  f.scene->setBuilder([&](Scene& s) {
    ++builds;
    Object* o = s.createObject("B" + std::to_string(builds));
    hook(o, "b" + std::to_string(builds), j);
    if (builds == 2) o->destroy();  // as the scene file loader does with a broken scene
    // The first build succeeds and the second reports failure, which makes the reload a failed
    // one.
    return builds != 2;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  j.clear();
  f.scene->loadScene();
  f.frames(3);
  // The old scene runs until the end of the frame of the load; then nothing.
  EXPECT_EQ(j, (Journal{"b1:update@2"}));
  EXPECT_EQ(f.scene->find("B2"), nullptr);
}

TEST(SceneEdges, FirstActivationsKeepExecutionOrderPastADeadEntry) {
  test::SceneFixture f;
  Journal j;
  f.scene->setBuilder([&](Scene& s) {
    Object* maker = s.createObject("Maker");
    Hooked* m = hook(maker, "maker", j);
    m->update = [&j](Hooked& self) {
      // Creates its objects in the first frame only; otherwise every later update would add four
      // more.
      if (self.scene().frameCount() != 1) return;
      Scene& sc = self.scene();
      const int orders[] = {0, 5, 0, 3};
      const char* names[] = {"a", "b", "c", "d"};
      Object* made[4];
      for (int i = 0; i < 4; ++i) {
        made[i] = sc.createObject(names[i]);
        hook(made[i], names[i], j, orders[i]);
      }
      // Leaves a destroyed object between live ones waiting for their start, with the same order
      // as a.
      made[2]->destroy();
    };
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(1);
  j.clear();
  f.frames(1);
  Journal starts;
  for (auto& e : j) {
    if (e.find(":start") != std::string::npos) starts.push_back(e);
  }
  // Started in order 0, 3, 5, which is a, d, b, not the order of creation. C was gone at the end
  // of frame 1, before any of them started.
  EXPECT_EQ(starts, (Journal{"a:start@2", "d:start@2", "b:start@2"}));
}

TEST(SceneEdges, AComponentDestroyedThisFrameStillStartsAndRuns) {
  test::SceneFixture f;
  Journal j;
  f.scene->setBuilder([&](Scene& s) {
    Hooked* a = hook(s.createObject("A"), "a", j);
    Hooked* b = hook(s.createObject("B"), "b", j);
    // Runs in the start of A, when B has not started yet.
    a->start = [b](Hooked&) { b->destroy(); };
    return true;
  });
  ASSERT_TRUE(f.scene->loadInitial());
  f.frames(2);
  // B still gets its start and update in frame 1, as destruction waits for the end of the frame;
  // in frame 2 only A is left.
  EXPECT_EQ(j, (Journal{"a:start@1", "b:start@1", "a:update@1", "b:update@1", "a:update@2"}));
}

}  // namespace
}  // namespace pindora
