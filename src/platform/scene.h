#pragma once
// The scene: objects, components and the frame.
//
// Component lifecycle — the only place these rules are written down:
//   onCreate      once, when its object is first active in the hierarchy after
//                 being loaded or copied; also for a component that is off.
//   onEnable      after creation when on and its object active; again each time
//                 it is switched on or its object becomes active again.
//   onDisable     when switched off, when its object goes inactive, or when it
//                 is destroyed.
//   onStart       once, before its first onUpdate, only when on and active
//                 (deferred until then).
//   onUpdate      once a frame while on and active.
//   onFixedUpdate zero or more times a frame, every 0.02 s of game time.
//   onPointerPress / onPointerDrag / onPointerRelease   collider input.
// Within one scene load creation and enabling run component by component in
// scene order, stably sorted by execution order (lower first); the same order
// holds for onStart and onUpdate. Copies get onCreate and onEnable inside the
// copy call.
//
// One frame, in order (Scene::step):
//   1. time  2. pending onStart  3. fixed steps, then rigid bodies
//   4. input and pointer callbacks  5. onUpdate  6. routines waiting for the
//   next frame or for a time  7. drawing (backend, between step() and
//   endFrame())  8. routines waiting for the end of the frame  9. pending
//   destructions, then a released scene load, then the store commit.

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

namespace pindora {

class Scene;
class Object;
class Component;
class Store;
Object* copySubtree(Scene& scene, const Object& src, Object* parent);
class Assets;
struct Services;
struct ComponentType;

// Shared liveness cell: cleared when its owner is destroyed, so references
// read as null instead of dangling.
struct Life {
  void* ptr = nullptr;
};
using LifePtr = std::shared_ptr<Life>;

// A reference that reads as null once its target is gone.
class RefBase {
 public:
  LifePtr life;
  bool valid() const { return life && life->ptr; }
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p);
  T* get() const;
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
};

enum class Space { World, Self };

// A routine runs inside the frame loop and waits on the awaitables below.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;
  enum class Wait { NextFrame, Seconds, EndOfFrame, Done };
  struct promise_type {
    Wait wait = Wait::NextFrame;
    double until = 0;  // game time for Wait::Seconds
    float seconds = 0;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();
  Handle handle() const { return h_; }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

// co_await waitSeconds(1.5f): resumes once that much game time has passed.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    h.promise().wait = Routine::Wait::Seconds;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};
// co_await NextFrame{}: resumes at the routine step of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = Routine::Wait::NextFrame; }
  void await_resume() const noexcept {}
};
// co_await EndOfFrame{}: resumes after drawing, before destructions.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = Routine::Wait::EndOfFrame; }
  void await_resume() const noexcept {}
};

class Component {
 public:
  Component();
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  // The lifecycle callbacks, in the order and at the times written at the
  // top of this file.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onFixedUpdate() {}
  virtual void onPointerPress() {}
  virtual void onPointerDrag() {}
  virtual void onPointerRelease() {}

  Object& object() const { return *object_; }
  Scene& scene() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  // Lower runs first; set by the scene file before the scene starts.
  int executionOrder() const { return order_; }
  void setExecutionOrder(int order);
  const ComponentType* type() const;
  const std::string& typeName() const;

  void startRoutine(Routine routine);
  void stopAllRoutines();
  // Destroys this component at the end of the frame.
  void destroy();
  bool destroyed() const { return destroyPending_; }

  const LifePtr& life() const { return life_; }

  // Shortcuts through the object.
  template <class T>
  T* get() const;

 private:
  friend class Object;
  friend class Scene;
  friend Object* copySubtree(Scene&, const Object&, Object*);
  Object* object_ = nullptr;
  LifePtr life_;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // onEnable ran and onDisable has not since
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyPending_ = false;
  int order_ = 0;
  uint64_t seq_ = 0;  // scene order for stable sorting
  // Whether the class overrides onUpdate and onFixedUpdate, so that the scene
  // can pass over the many that do nothing there each frame. Known when a
  // template that knows the class made it; otherwise taken as overridden.
  bool updates_ = true, fixedUpdates_ = true;
  template <class T, class... Args>
  friend std::unique_ptr<T> makeComponent(Args&&... args);
};

// A component of class T, knowing which per-frame callbacks T overrides: the
// member's class is Component only when no class from T up declares it.
template <class T, class... Args>
std::unique_ptr<T> makeComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  c->updates_ = !std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>;
  c->fixedUpdates_ = !std::is_same_v<decltype(&T::onFixedUpdate), void (Component::*)()>;
  return c;
}

class Object {
  friend Object* copySubtree(Scene&, const Object&, Object*);

 public:
  Object(Scene& scene, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Scene& scene() const { return *scene_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool on);

  Object* parent() const { return parent_; }
  // Moves this object under parent (null: to the root), keeping its world
  // pose unless keepWorld is false.
  void setParent(Object* parent, bool keepWorld = true);
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Object* childAt(int i) const { return children_[i].get(); }
  // A direct child by name, or a '/'-separated path of names going deeper.
  Object* child(std::string_view path) const;
  bool isDescendantOf(const Object* other) const;
  // Names from the root joined by '/'.
  std::string path() const;

  // Transform.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    posed();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    posed();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    posed();
  }
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(Vec3 degrees);
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const;
  void setEulerAngles(Vec3 degrees);
  Vec3 lossyScale() const;
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 right() const { return rotate(rotation(), Vec3(1, 0, 0)); }
  Vec3 up() const { return rotate(rotation(), Vec3(0, 1, 0)); }
  Vec3 forward() const { return rotate(rotation(), Vec3(0, 0, 1)); }
  void translate(Vec3 delta, Space space = Space::Self);
  void rotateEuler(Vec3 degrees, Space space = Space::Self);
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

  // Components.
  template <class T, class... Args>
  T* add(Args&&... args);
  Component* addComponent(std::unique_ptr<Component> c);
  template <class T>
  T* get() const;
  // On this object or its descendants; only active ones unless includeInactive.
  template <class T>
  T* getInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getAll() const;
  template <class T>
  std::vector<T*> getAllInChildren(bool includeInactive = false) const;
  Component* getByTypeName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Destroys this object and its subtree at the end of the frame.
  void destroy();
  bool destroyed() const { return destroyPending_; }
  // Keeps this root object (and its subtree) when the scene is loaded again.
  void dontDestroyOnLoad();
  bool survivesLoad() const { return survives_; }

  const LifePtr& life() const { return life_; }

 private:
  friend class Scene;
  template <class F>
  void forEachInSubtree(F&& f, bool includeInactive);
  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  LifePtr life_;
  bool destroyPending_ = false;
  bool survives_ = false;

  // The world matrix, its inverse and the world rotation are kept until a
  // pose they were made from changes: raycasts and drawing ask for them many
  // times a frame, and a frame moves few objects. A kept value knows this
  // object's pose and the parent's value it was made from; every pose and
  // every value made takes a number never given before, so none can pass
  // for another. Besides, a count of every change of a pose anywhere: while
  // it stands still, a value found good needs no look up the chain.
  template <class T>
  struct Kept {
    T value;
    // The pose and the parent's value it was made from, its own number
    // (0 for none yet), and the count of pose changes when last found good.
    uint64_t pose = 0, from = 0, id = 0, seen = 0;
  };
  static uint64_t fresh() { return stamps_.fetch_add(1, std::memory_order_relaxed) + 1; }
  void posed() {
    pose_ = fresh();
    poses_.fetch_add(1, std::memory_order_relaxed);
  }
  // The value in slot, made again by make(the parent's value or null) when
  // what it was made from has changed.
  template <class T, class Make>
  const T& kept(Kept<T> Object::*slot, const T& (Object::*up)() const, Make&& make) const;
  const Mat4& world() const;
  const Quat& turn() const;
  inline static std::atomic<uint64_t> stamps_{0}, poses_{1};
  uint64_t pose_ = fresh();
  mutable Kept<Mat4> world_{Mat4(1.0f)};
  mutable Kept<Quat> turn_{Quat(1, 0, 0, 0)};
  mutable Mat4 inverse_{1.0f};
  mutable uint64_t inverseOf_ = 0;  // the number of the matrix inverse_ was made from
};

struct Touch {
  int id = 0;
  Vec2 position{0, 0};  // screen pixels, origin lower left
};

// What the backend reports each frame, and what the scene derived from it.
struct Input {
  Vec2 pointer{0, 0};
  bool pointerDown = false;
  bool pointerPressed = false;   // went down this frame
  bool pointerReleased = false;  // went up this frame
  std::vector<Touch> touches;
  int screenWidth = 1280;
  int screenHeight = 720;
  // The left button also counts as touch 0 unless this is off.
  bool touchEmulation = true;
  // Set when real touches are reported, so emulation does not double them.
  bool hasRealTouches = false;
  // Steps through a list asked for this frame by the arrow keys and the
  // mouse wheel: right arrow or wheel down forward, left arrow or wheel up
  // back. The backend sets them afresh every frame.
  int stepsForward = 0;
  int stepsBack = 0;
};

class Camera;
class UiElement;

// Hook through which the interface layer (ui.h) takes pointer events before
// the colliders do.
struct PointerRouter {
  virtual ~PointerRouter() = default;
  // Returns true when an interface element under the pointer took the press.
  virtual bool press(Scene& scene, Vec2 screen) = 0;
  virtual void release(Scene& scene, Vec2 screen) = 0;
};

// A blueprint builder: fills an empty scene with the objects of a scene file.
// Returns false (after logging why) when the scene has errors.
using SceneBuilder = std::function<bool(Scene&)>;

class SceneLoad {
 public:
  float progress() const { return progress_; }
  bool allowActivation = false;
  bool done() const { return done_; }

 private:
  friend class Scene;
  float progress_ = 0;
  bool done_ = false;
  int framesWaited = 0;
};

class Scene {
  friend class Object;
  friend class Component;
  friend Object* copySubtree(Scene&, const Object&, Object*);

 public:
  static constexpr float kFixedStep = 0.02f;

  explicit Scene(Store& store);
  ~Scene();
  Scene(const Scene&) = delete;

  Store& store() const { return *store_; }
  Assets& assets() const { return *assets_; }
  void setAssets(Assets* assets) { assets_ = assets; }
  Services& services() const;
  void setServices(Services* services) { services_ = services; }

  // Objects.
  Object* createObject(std::string name, Object* parent = nullptr);
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
  Object* findWithTag(std::string_view tag) const;
  std::vector<Object*> findAllWithTag(std::string_view tag) const;
  // A path of names from the root joined by '/', or '#' and a tag.
  Object* find(std::string_view path) const;
  // Copies a template and its subtree; references inside the subtree point to
  // the copies. The copy is created under parent (null: at the root).
  Object* instantiate(const Object& original, Object* parent = nullptr);
  template <class T>
  T* findComponent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> findComponents(bool includeInactive = false) const;

  // Building. While building, adding components runs no callbacks; finishing
  // runs creation and enabling for everything active, in scene order.
  void beginBuild() { building_ = true; }
  void finishBuild();
  bool building() const { return building_; }

  // Scene loading: the builder recreates the scene's objects.
  void setBuilder(SceneBuilder builder) { builder_ = std::move(builder); }
  // Builds the scene now, for the first time. Returns false on errors.
  bool loadInitial();
  // Completes at the end of this frame.
  void loadScene();
  // Progress stops at exactly 0.9 until allowActivation is set; completes at
  // the end of the frame in which it was released.
  std::shared_ptr<SceneLoad> loadSceneAsync();
  int loadsCompleted() const { return loadsCompleted_; }

  // The game asks to end (a quit button); the program that runs the scene
  // ends after the frame. Nothing else reads it.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // The frame. step() runs steps 1 to 6; endFrame() runs 8 and 9. frame() is
  // both, for the headless runner.
  void step(float realDt);
  void endFrame();
  void frame(float realDt) {
    step(realDt);
    endFrame();
  }

  // Time and chance.
  float deltaTime() const { return dt_; }
  float unscaledDeltaTime() const { return realDt_; }
  double time() const { return time_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s; }
  uint64_t frameCount() const { return frameCount_; }
  // Uniform in [0, 1].
  float random();
  // Uniform in [min, max) for ints, [min, max] for floats.
  int randomRange(int min, int max);
  float randomRange(float min, float max);
  void seed(uint64_t s) { rng_.seed(s); }

  // Input.
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  // The backend or runner reports the pointer before each step().
  void setPointer(Vec2 screen, bool down);
  void setScreenSize(int w, int h) {
    input_.screenWidth = w;
    input_.screenHeight = h;
  }
  Camera* mainCamera() const;
  void setPointerRouter(PointerRouter* r) { router_ = r; }
  // The object pressed and not yet released, if any.
  Object* pressedObject() const { return pressed_.get(); }

  // Internals used by Object and Component.
  void componentAdded(Component* c);
  void queueDestroy(Object* o);
  void queueDestroy(Component* c);
  void addRoutine(Component* owner, Routine::Handle h);
  void stopRoutines(Component* owner);
  void objectActivated(Object* o);
  void objectDeactivated(Object* o);
  void componentSwitched(Component* c, bool on);

 private:
  // Called on every change that can change what a tag or a component search
  // finds: a tag, an activation, a parent, an object or a component made or
  // gone.
  void structureChanged() { ++structure_; }
  void runStarts();
  void runFixed();
  void dispatchPointer();
  void runUpdates();
  void resumeRoutines(bool endOfFrame);
  void flushDestroys();
  void applyLoad();
  // The first object found for a tag, valid while structure_ is unchanged:
  // the canvas and the cards look up the same few tags at every stroke.
  struct TagHit {
    uint64_t structure = 0;
    Object* object = nullptr;
  };
  uint64_t structure_ = 1;
  mutable std::unordered_map<std::string, TagHit> tagHits_;
  // Every object of a tag, the same way: the main camera is looked up by
  // each raycast.
  struct TagAllHit {
    uint64_t structure = 0;
    std::vector<Object*> objects;
  };
  mutable std::unordered_map<std::string, TagAllHit> tagAllHits_;
  // The same for findComponents, per type, with and without inactive
  // objects: raycasts, the language pass and the rigid bodies search the
  // whole tree every frame, and the tree rarely changes while painting.
  struct ComponentHit {
    uint64_t structure = 0;
    std::vector<void*> found;
  };
  mutable std::unordered_map<const void*, ComponentHit> componentHits_[2];
  void destroyNow(Object* o);
  // Creation, enabling and a queued first activation, as far as the
  // component's state and its object allow; and the way back.
  void wake(Component* c);
  void sleep(Component* c);
  void sleepSubtree(Object* root);
  void activateSubtree(Object* root);
  void activateSubtrees(const std::vector<Object*>& roots);
  // The live components in update order, with their lives. Kept while
  // neither the tree nor any component's enabling changes: it is asked for
  // twice a frame.
  struct LiveList {
    uint64_t structure = 0;
    uint64_t switches = 0;
    // The live components in order, with their lives, of the classes that
    // do something in onUpdate, and in onFixedUpdate.
    struct Walk {
      std::vector<Component*> list;
      std::vector<LifePtr> lives;
    };
    Walk updates, fixedUpdates;
  };
  // Shared, so that a walk keeps the lives it checks when a callback changes
  // the tree and the list is made again.
  std::shared_ptr<const LiveList> sortedLive() const;
  // Calls fn on every live, started component of the walk, in update order.
  void callLive(void (Component::*fn)(), LiveList::Walk LiveList::*walk);
  mutable std::shared_ptr<const LiveList> liveList_;
  uint64_t switches_ = 0;
  void allComponents(std::vector<Component*>& out, bool includeInactive) const;

  Store* store_;
  Assets* assets_ = nullptr;
  Services* services_ = nullptr;
  SceneBuilder builder_;
  bool quitRequested_ = false;
  std::vector<std::unique_ptr<Object>> roots_;
  bool building_ = false;
  uint64_t nextSeq_ = 1;

  std::vector<std::pair<Component*, LifePtr>> startQueue_;
  // With their liveness: a disabling callback may destroy what is queued.
  std::vector<std::pair<Object*, LifePtr>> destroyObjects_;
  std::vector<std::pair<Component*, LifePtr>> destroyComponents_;

  struct RoutineSlot {
    Component* owner;
    LifePtr ownerLife;
    Routine::Handle handle;
    bool endOfFrameOnly;
    uint64_t suspendedFrame;  // waits for a later frame start from here
  };
  std::vector<RoutineSlot> routines_;

  std::shared_ptr<SceneLoad> pendingLoad_;
  bool immediateLoad_ = false;
  int loadsCompleted_ = 0;

  float dt_ = 0;
  float realDt_ = 0;
  double time_ = 0;
  double fixedTime_ = 0;
  float timeScale_ = 1;
  uint64_t frameCount_ = 0;
  std::mt19937_64 rng_{12345};

  Input input_;
  bool lastPointerDown_ = false;
  Ref<Object> pressed_;
  PointerRouter* router_ = nullptr;
};

// ---------------------------------------------------------------------------

// Calls fn for each component of list that is still alive when its turn
// comes: a callback may destroy the ones after it.
template <class F>
void forEachAlive(const std::vector<Component*>& list, F&& fn) {
  std::vector<LifePtr> lives;
  lives.reserve(list.size());
  for (Component* c : list) lives.push_back(c->life());
  for (size_t i = 0; i < list.size(); ++i) {
    if (lives[i]->ptr) fn(list[i]);
  }
}

template <class T>
Ref<T>::Ref(T* p) {
  if (p) life = p->life();
}

template <class T>
T* Ref<T>::get() const {
  if (!life || !life->ptr) return nullptr;
  if constexpr (std::is_same_v<T, Object>) {
    return static_cast<Object*>(life->ptr);
  } else {
    return static_cast<T*>(static_cast<Component*>(life->ptr));
  }
}

template <class T, class... Args>
T* Object::add(Args&&... args) {
  return static_cast<T*>(addComponent(makeComponent<T>(std::forward<Args>(args)...)));
}

template <class T>
T* Object::get() const {
  for (auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Object::getAll() const {
  std::vector<T*> out;
  for (auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* Object::getInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = get<T>()) return t;
  for (auto& ch : children_) {
    if (!includeInactive && !ch->activeSelf()) continue;
    if (auto* t = ch->getInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Object::getAllInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (auto* t : getAll<T>()) out.push_back(t);
  for (auto& ch : children_) {
    if (!includeInactive && !ch->activeSelf()) continue;
    for (auto* t : ch->getAllInChildren<T>(includeInactive)) out.push_back(t);
  }
  return out;
}

template <class T>
T* Component::get() const {
  return object_->get<T>();
}

template <class T>
T* Scene::findComponent(bool includeInactive) const {
  for (auto& r : roots_) {
    if (auto* t = r->getInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

namespace detail {
// One address per component type: a cheaper key than its type_info.
template <class T>
inline constexpr char typeKey = 0;
}  // namespace detail

template <class T>
std::vector<T*> Scene::findComponents(bool includeInactive) const {
  ComponentHit& hit = componentHits_[includeInactive ? 1 : 0][&detail::typeKey<T>];
  std::vector<T*> out;
  if (hit.structure == structure_) {
    out.reserve(hit.found.size());
    for (void* p : hit.found) out.push_back(static_cast<T*>(p));
    return out;
  }
  for (auto& r : roots_) {
    for (auto* t : r->getAllInChildren<T>(includeInactive)) out.push_back(t);
  }
  hit.structure = structure_;
  hit.found.assign(out.begin(), out.end());
  return out;
}

}  // namespace pindora
