/*
 * Runs a tree of objects with components through their life: creation, enabling, start, updates,
 * routines, pointer callbacks and destruction. A frame is step() followed by endFrame();
 * destruction and scene loads are only queued during the frame and carried out in endFrame(), so
 * callbacks can ask for them at any time. Objects and components each own a shared Life whose
 * pointer is cleared on destruction, which lets queues and walks notice what has gone. Changes to
 * the tree must be reported through structureChanged(), and pose changes through posed(), because
 * searches, update lists and world matrices are cached against them.
 */
#include "platform/scene.h"

#include <algorithm>
#include <cassert>

#include "platform/PlatformComponents.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/store.h"

namespace pindora {

// ---------------------------------------------------------------------------
// Routine

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // The frame held so far is destroyed before the new one is taken, and the source is emptied so
    // that its destructor does not destroy the same frame again.
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

// ---------------------------------------------------------------------------
// Component

Component::Component() : life_(std::make_shared<Life>()) {
  // Whoever keeps the Life can still read it after the component is gone, and then finds a null
  // pointer.
  life_->ptr = this;
}

// The copy gets a Life of its own, so references to the original do not follow it. Only the
// enabled flag and the execution order are carried over; owner and progress through the life cycle
// are not.
Component::Component(const Component& other)
    : life_(std::make_shared<Life>()), enabled_(other.enabled_), order_(other.order_) {
  life_->ptr = this;
}

Component::~Component() {
  life_->ptr = nullptr;
}

Scene& Component::scene() const {
  return object_->scene();
}

void Component::setExecutionOrder(int order) {
  order_ = order;
  // The cached update lists are sorted by execution order, so they have to be rebuilt.
  if (object_) object_->scene().structureChanged();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && created_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before the component has an object only the flag changes; wake() reads it once the component
  // is added.
  if (object_) object_->scene().componentSwitched(this, on);
}

const ComponentType* Component::type() const {
  // typeid on the dereferenced object gives the most derived class. The result is null for a type
  // that is not registered.
  return ComponentRegistry::find(typeid(*this));
}

const std::string& Component::typeName() const {
  static const std::string unknown = "Component";
  const ComponentType* t = type();
  return t ? t->name : unknown;
}

void Component::startRoutine(Routine routine) {
  // Ownership of the coroutine frame passes to the scene, which destroys it when it finishes, is
  // stopped or loses its owner.
  Routine::Handle h = routine.release();
  if (h) object_->scene().addRoutine(this, h);
}

void Component::stopAllRoutines() {
  object_->scene().stopRoutines(this);
}

// Only queues the component, and a second call does nothing. Until flushDestroys() gets to it the
// component stays in place and still receives its callbacks.
void Component::destroy() {
  if (destroyPending_) return;
  destroyPending_ = true;
  object_->scene().queueDestroy(this);
}

// ---------------------------------------------------------------------------
// Object

Object::Object(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), life_(std::make_shared<Life>()) {
  life_->ptr = this;
}

Object::~Object() {
  life_->ptr = nullptr;
  // Children and components go first so nothing sees a half-destroyed parent.
  children_.clear();
  components_.clear();
}

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_) {
    if (!o->active_) return false;
  }
  return true;
}

void Object::setTag(std::string tag) {
  tag_ = std::move(tag);
  scene_->structureChanged();
}

void Object::setActive(bool on) {
  if (active_ == on) return;
  scene_->structureChanged();
  bool was = activeInHierarchy();
  active_ = on;
  // Callbacks depend on the state of the whole chain. Under an inactive parent both values are
  // false, so switching this object sends nothing.
  bool now = activeInHierarchy();
  if (was && !now) scene_->objectDeactivated(this);
  if (!was && now) scene_->objectActivated(this);
}

void Object::setParent(Object* parent, bool keepWorld) {
  if (parent == parent_) return;
  assert((!parent || !parent->isDescendantOf(this)) && "cannot parent an object under itself");
  scene_->structureChanged();
  // The world pose has to be read while the old parent is still in place; afterwards the same
  // local values mean something else.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool was = activeInHierarchy();

  auto& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
  assert(it != from.end());
  // The object is owned by the list it is leaving, so ownership is held here across the erase,
  // which would otherwise delete it.
  std::unique_ptr<Object> self = std::move(*it);
  from.erase(it);
  auto& to = parent ? parent->children_ : scene_->roots_;
  to.push_back(std::move(self));
  parent_ = parent;
  posed();

  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
    // Divides the new parent's scale out axis by axis: world scale 2 under a parent of scale 4
    // gives local 0.5. An axis where the parent has scale 0 keeps the world value instead of
    // dividing by zero.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z);
    posed();
  }
  bool now = activeInHierarchy();
  if (was && !now) scene_->objectDeactivated(this);
  if (!was && now) scene_->objectActivated(this);
}

// Walks down one name at a time and takes the first child that matches, without going back to try
// a later child of the same name. Empty parts are skipped, so "a//b" equals "a/b", and a path with
// no names gives null rather than this object.
Object* Object::child(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty()) continue;
    const Object* next = nullptr;
    for (auto& c : cur->children_) {
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    }
    cur = next;
  }
  return const_cast<Object*>(cur == this ? nullptr : cur);
}

bool Object::isDescendantOf(const Object* other) const {
  for (const Object* o = this; o; o = o->parent_) {
    if (o == other) return true;
  }
  return false;
}

std::string Object::path() const {
  std::string p = name_;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

Vec3 Object::localEulerAngles() const {
  return toEuler(localRotation_);
}
void Object::setLocalEulerAngles(Vec3 d) {
  localRotation_ = fromEuler(d);
  posed();
}

template <class T, class Make>
const T& Object::kept(Kept<T> Object::*slot, const T& (Object::*up)() const, Make&& make) const {
  // The slot is mutable; a pointer to it reads it as const all the same.
  Kept<T>& k = const_cast<Kept<T>&>(this->*slot);
  const uint64_t seen = poses_.load(std::memory_order_relaxed);
  if (k.seen == seen) return k.value;
  const T* above = parent_ ? &(parent_->*up)() : nullptr;
  // Read after the call above, which may have given the parent's value a new id. A root uses 0,
  // and an id of 0 in the slot itself means nothing has been computed yet.
  const uint64_t from = parent_ ? (parent_->*slot).id : 0;
  k.seen = seen;
  if (k.id != 0 && k.pose == pose_ && k.from == from) return k.value;
  k.value = make(above);
  k.pose = pose_;
  k.from = from;
  k.id = fresh();
  return k.value;
}

const Mat4& Object::world() const {
  return kept(&Object::world_, &Object::world, [this](const Mat4* above) {
    // Translation * rotation * scale written out: the same matrix without two
    // full products.
    Mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1.0f);
    return above ? *above * local : local;
  });
}

Mat4 Object::localToWorld() const {
  return world();
}

Mat4 Object::worldToLocal() const {
  const Mat4& w = world();
  // world() has to run first, since it refreshes the id compared here. The inverse is then
  // computed once for each new world matrix, and only for objects that are asked for it.
  if (inverseOf_ != world_.id) {
    inverse_ = glm::inverse(w);
    inverseOf_ = world_.id;
  }
  return inverse_;
}

Vec3 Object::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Object::setPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  posed();
}

const Quat& Object::turn() const {
  return kept(&Object::turn_, &Object::turn, [this](const Quat* above) {
    // Normalising at each level keeps rounding errors from building up along a deep chain.
    return above ? glm::normalize(*above * localRotation_) : localRotation_;
  });
}

Quat Object::rotation() const {
  return turn();
}

void Object::setRotation(Quat q) {
  q = glm::normalize(q);
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
  posed();
}

Vec3 Object::eulerAngles() const {
  return toEuler(rotation());
}
void Object::setEulerAngles(Vec3 d) {
  setRotation(fromEuler(d));
}

Vec3 Object::lossyScale() const {
  // Multiplies the scales axis by axis and ignores rotation, so it is not exact when a rotated
  // object sits under an unevenly scaled parent.
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Object::translate(Vec3 delta, Space space) {
  // The offset is turned into world axes but not scaled, so its length stays in world units.
  if (space == Space::Self) delta = rotate(rotation(), delta);
  setPosition(position() + delta);
}

void Object::rotateEuler(Vec3 degrees, Space space) {
  Quat q = fromEuler(degrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the other branch multiplies on
    // the left, which turns about the world axes.
    localRotation_ = glm::normalize(localRotation_ * q);
    posed();
  } else {
    setRotation(q * rotation());
  }
}

void Object::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = angleAxis(degrees, axis);
  // The offset from the point is turned, and then the object by the same amount, so it keeps the
  // same side towards the point. Half a turn about the y axis through the origin takes (2, 0, 0)
  // to (-2, 0, 0).
  setPosition(point + rotate(q, position() - point));
  setRotation(q * rotation());
}

Vec3 Object::transformPoint(Vec3 local) const {
  return Vec3(localToWorld() * Vec4(local, 1.0f));
}

Vec3 Object::inverseTransformPoint(Vec3 world) const {
  return Vec3(worldToLocal() * Vec4(world, 1.0f));
}

Component* Object::addComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Must be set before componentAdded(), which may wake the component at once: onCreate and
  // onEnable can run before this function returns.
  raw->object_ = this;
  components_.push_back(std::move(c));
  scene_->componentAdded(raw);
  return raw;
}

Component* Object::getByTypeName(std::string_view typeName) const {
  for (auto& c : components_) {
    if (c->typeName() == typeName) return c.get();
  }
  return nullptr;
}

void Object::destroy() {
  if (destroyPending_) return;
  destroyPending_ = true;
  scene_->queueDestroy(this);
}

void Object::dontDestroyOnLoad() {
  // Only whole root objects survive; a child is lifted to the root first.
  if (parent_) setParent(nullptr, true);
  survives_ = true;
}

template <class F>
void Object::forEachInSubtree(F&& f, bool includeInactive) {
  // An inactive object hides its whole subtree here, even children that are active themselves. The
  // parent is visited before its children.
  if (!includeInactive && !active_) return;
  f(this);
  // Index loop: callbacks may add children.
  for (size_t i = 0; i < children_.size(); ++i) {
    children_[i]->forEachInSubtree(f, includeInactive);
  }
}

// ---------------------------------------------------------------------------
// Scene

Scene::Scene(Store& store) : store_(&store) {
  registerPlatformComponents();
}

Scene::~Scene() {
  // Routines go before the objects, so that the locals in their frames are destroyed while the
  // components they may refer to still exist. Nothing here calls sleep(), so onDisable does not
  // run.
  for (auto& r : routines_) {
    if (r.handle) r.handle.destroy();
  }
  routines_.clear();
  roots_.clear();
}

Services& Scene::services() const {
  assert(services_ && "Scene has no services; call setServices() before use");
  return *services_;
}

Object* Scene::createObject(std::string name, Object* parent) {
  auto obj = std::make_unique<Object>(*this, std::move(name));
  Object* raw = obj.get();
  raw->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(std::move(obj));
  structureChanged();
  return raw;
}

// Searches depth first, parent before children, and skips a subtree as soon as its top is
// inactive.
static Object* findTagIn(Object* o, std::string_view tag) {
  if (!o->activeSelf()) return nullptr;
  if (o->tag() == tag) return o;
  for (auto& c : o->children()) {
    if (Object* f = findTagIn(c.get(), tag)) return f;
  }
  return nullptr;
}

static void findAllTagIn(Object* o, std::string_view tag, std::vector<Object*>& out) {
  if (!o->activeSelf()) return;
  if (o->tag() == tag) out.push_back(o);
  for (auto& c : o->children()) findAllTagIn(c.get(), tag, out);
}

Object* Scene::findWithTag(std::string_view tag) const {
  auto hit = tagHits_.find(std::string(tag));
  // The cached answer holds until the structure changes, and a miss is cached too, as null. This
  // relies on tagging, activation, reparenting and destruction all reporting the change; without
  // that a pointer to a deleted object could be returned.
  if (hit != tagHits_.end() && hit->second.structure == structure_) return hit->second.object;
  Object* found = nullptr;
  for (auto& r : roots_) {
    if ((found = findTagIn(r.get(), tag))) break;
  }
  tagHits_[std::string(tag)] = {structure_, found};
  return found;
}

std::vector<Object*> Scene::findAllWithTag(std::string_view tag) const {
  auto hit = tagAllHits_.find(std::string(tag));
  if (hit != tagAllHits_.end() && hit->second.structure == structure_) return hit->second.objects;
  std::vector<Object*> out;
  for (auto& r : roots_) findAllTagIn(r.get(), tag, out);
  tagAllHits_[std::string(tag)] = {structure_, out};
  return out;
}

// "#Name" searches by tag and so sees only active objects; a plain path also finds inactive ones.
// For "/Shop/Door" the leading slash is dropped, roots called Shop are tried in order, and each is
// asked for its child Door until one has it.
Object* Scene::find(std::string_view path) const {
  if (path.empty()) return nullptr;
  if (path[0] == '#') return findWithTag(path.substr(1));
  while (!path.empty() && path[0] == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name() != rootName) continue;
    if (slash == std::string_view::npos) return r.get();
    if (Object* f = r->child(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

namespace {

// Matches the two trees by index, so they must have the same shape: copySubtree() copies
// components and children in order, and no callback may have changed either tree in between.
void collectPairs(const Object& src, Object& dst, std::vector<std::pair<Life*, LifePtr>>& map) {
  map.emplace_back(src.life().get(), dst.life());
  for (size_t i = 0; i < src.components().size(); ++i) {
    map.emplace_back(src.components()[i]->life().get(), dst.components()[i]->life());
  }
  for (size_t i = 0; i < src.children().size(); ++i) {
    collectPairs(*src.children()[i], *dst.children()[i], map);
  }
}

// Points references at the copy where their target lies inside the copied subtree; those to
// anything outside keep their target. A copied door that refers to its own handle gets the copy's
// handle, but still shares a lamp that stands elsewhere.
void remapRefs(Object& dst, const std::vector<std::pair<Life*, LifePtr>>& map) {
  for (auto& c : dst.components()) {
    const ComponentType* t = c->type();
    if (!t) continue;
    t->visitRefs(*c, [&](RefBase& ref) {
      if (!ref.life) return;
      for (auto& [from, to] : map) {
        if (from == ref.life.get()) {
          ref.life = to;
          return;
        }
      }
    });
  }
  for (auto& ch : dst.children()) remapRefs(*ch, map);
}

}  // namespace

Object* copySubtree(Scene& scene, const Object& src, Object* parent) {
  Object* dst = scene.createObject(src.name(), parent);
  dst->setTag(src.tag());
  dst->setLocalPosition(src.localPosition());
  dst->setLocalRotation(src.localRotation());
  dst->setLocalScale(src.localScale());
  // Deactivate while copying so no callback sees a half-built copy.
  dst->active_ = src.activeSelf();
  for (auto& c : src.components()) {
    const ComponentType* t = c->type();
    assert(t && "component type is not registered; add PINDORA_COMPONENT for it");
    std::unique_ptr<Component> copy = t->clone(*c);
    copy->object_ = dst;
    copy->seq_ = 0;
    // Skips addComponent(), which would wake the copy at once, before its siblings, children and
    // references are in place.
    dst->components_.push_back(std::move(copy));
  }
  scene.structureChanged();
  for (auto& ch : src.children()) copySubtree(scene, *ch, dst);
  return dst;
}

Object* Scene::instantiate(const Object& original, Object* parent) {
  bool wasBuilding = building_;
  // While this is set, components are neither woken nor put to sleep. The former value is
  // restored, so a copy made during a scene build stays asleep until finishBuild().
  building_ = true;
  Object* copy = copySubtree(*this, original, parent);
  building_ = wasBuilding;
  std::vector<std::pair<Life*, LifePtr>> map;
  collectPairs(original, *copy, map);
  // Has to come before activation, or onCreate and onEnable would see references that still lead
  // into the original.
  remapRefs(*copy, map);
  if (!building_ && copy->activeInHierarchy()) activateSubtree(copy);
  return copy;
}

void Scene::finishBuild() {
  // Cleared before the waking starts, so that components added by the callbacks are woken at once.
  // After a reload the roots include the survivors, whose live components wake() leaves alone.
  building_ = false;
  std::vector<Object*> all;
  for (auto& r : roots_) all.push_back(r.get());
  activateSubtrees(all);
}

bool Scene::loadInitial() {
  assert(builder_ && "setBuilder() before loadInitial()");
  beginBuild();
  bool ok = builder_(*this);
  if (!ok) {
    building_ = false;
    return false;
  }
  finishBuild();
  return true;
}

void Scene::loadScene() {
  // Only a request; endFrame() performs the load, once the frame's callbacks are over.
  immediateLoad_ = true;
}

std::shared_ptr<SceneLoad> Scene::loadSceneAsync() {
  pendingLoad_ = std::make_shared<SceneLoad>();
  return pendingLoad_;
}

void Scene::applyLoad() {
  // Everything but the survivors goes, with its disabling callbacks.
  std::vector<Object*> doomed;
  for (auto& r : roots_) {
    if (!r->survivesLoad()) doomed.push_back(r.get());
  }
  for (Object* o : doomed) destroyNow(o);
  // A press begun in the old scene must not send drags or a release into the new one.
  pressed_ = nullptr;
  beginBuild();
  if (!builder_ || !builder_(*this)) {
    // Nothing of a broken scene may run; what it made goes at the next flush.
    building_ = false;
    logError("The scene could not be loaded again; the game stops here.");
  } else {
    finishBuild();
  }
  ++loadsCompleted_;
}

void Scene::componentAdded(Component* c) {
  structureChanged();
  c->seq_ = nextSeq_++;
  if (!building_) wake(c);
}

// Brings a component as far as its state allows: onCreate once in its life, onEnable each time it
// becomes live, and a place in the start queue until it has started. A disabled component on an
// active object gets onCreate but not onEnable.
void Scene::wake(Component* c) {
  LifePtr life = c->life_;
  if (!c->object_->activeInHierarchy()) return;
  if (!c->created_) {
    c->created_ = true;
    c->onCreate();
    // onCreate may have destroyed the component, switched it off or deactivated its object, so its
    // life and then its state are checked again.
    if (!life->ptr) return;
  }
  if (!c->enabled_ || c->live_ || !c->object_->activeInHierarchy()) return;
  // Set before the callback, so that a component which disables itself in onEnable is properly put
  // to sleep. The changed switches_ makes the cached update lists expire.
  c->live_ = true;
  ++switches_;
  c->onEnable();
  if (life->ptr && !c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back({c, life});
  }
}

void Scene::sleep(Component* c) {
  if (!c->live_) return;
  // Cleared first, so a nested call during onDisable returns at once. started_ is kept: enabling
  // the component again does not repeat onStart.
  c->live_ = false;
  ++switches_;
  c->onDisable();
}

// Inactive objects are included because setActive() has already cleared the flag by now, and a
// walk over active ones would find nothing. Routines stop here, but not when a single component is
// disabled, since componentSwitched() calls only sleep().
void Scene::sleepSubtree(Object* root) {
  std::vector<Component*> list;
  root->forEachInSubtree(
      [&](Object* x) {
        for (auto& c : x->components_) list.push_back(c.get());
      },
      true);
  for (Component* c : list) {
    sleep(c);
    stopRoutines(c);
  }
}

void Scene::allComponents(std::vector<Component*>& out, bool includeInactive) const {
  for (auto& r : roots_) {
    r->forEachInSubtree(
        [&](Object* o) {
          for (auto& c : o->components_) out.push_back(c.get());
        },
        includeInactive);
  }
}

static void sortByOrder(std::vector<Component*>& v) {
  // The stable sort keeps components of equal order in the order of the tree walk.
  std::stable_sort(v.begin(), v.end(), [](Component* a, Component* b) {
    return a->executionOrder() < b->executionOrder();
  });
}

void Scene::activateSubtree(Object* root) {
  activateSubtrees({root});
}

void Scene::activateSubtrees(const std::vector<Object*>& roots) {
  // One list over all roots, so execution order holds across the scene.
  std::vector<Component*> list;
  for (Object* root : roots) {
    root->forEachInSubtree(
        [&](Object* o) {
          // A root given here may itself stand under an inactive parent, which the walk down from
          // it does not notice.
          if (!o->activeInHierarchy()) return;
          for (auto& c : o->components_) list.push_back(c.get());
        },
        false);
  }
  sortByOrder(list);
  forEachAlive(list, [this](Component* c) { wake(c); });
}

void Scene::objectActivated(Object* o) {
  if (building_) return;
  activateSubtree(o);
}

void Scene::objectDeactivated(Object* o) {
  if (!building_) sleepSubtree(o);
}

void Scene::componentSwitched(Component* c, bool on) {
  if (building_) return;
  if (!on) {
    sleep(c);
  } else if (!c->destroyPending_) {
    wake(c);
  }
}

void Scene::queueDestroy(Object* o) {
  destroyObjects_.push_back({o, o->life_});
}
void Scene::queueDestroy(Component* c) {
  destroyComponents_.push_back({c, c->life_});
}

void Scene::addRoutine(Component* owner, Routine::Handle h) {
  // A routine runs at once up to its first wait, like a plain call.
  h.resume();
  if (h.done()) {
    h.destroy();
    return;
  }
  auto& p = h.promise();
  // The deadline is in scaled game time, so a timeScale_ of 0 holds such routines.
  if (p.wait == Routine::Wait::Seconds) p.until = time_ + p.seconds;
  routines_.push_back({owner, owner->life_, h, false, frameCount_});
}

// Only marks the slots, because a routine may stop its own owner's routines while it runs, and a
// coroutine may be destroyed only while suspended. The frames are freed at the end of
// resumeRoutines() or in flushDestroys().
void Scene::stopRoutines(Component* owner) {
  for (auto& r : routines_) {
    if (r.owner == owner) r.owner = nullptr;  // marks it stopped
  }
}

void Scene::resumeRoutines(bool endOfFrame) {
  // Routines added during this pass lie beyond n and wait for a later one.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineSlot& slot = routines_[i];
    if (!slot.owner || !slot.ownerLife->ptr || !slot.handle) continue;
    auto& p = slot.handle.promise();
    bool due = false;
    switch (p.wait) {
      case Routine::Wait::NextFrame:
        // The frame check keeps a routine started in this frame's updates from going on in the
        // same frame: suspended in frame 7, it resumes in frame 8.
        due = !endOfFrame && frameCount_ > slot.suspendedFrame;
        break;
      case Routine::Wait::Seconds:
        due = !endOfFrame && frameCount_ > slot.suspendedFrame && time_ >= p.until;
        break;
      case Routine::Wait::EndOfFrame:
        // Needs no frame check, so a routine started during the updates goes on at the end of that
        // same frame. If it waits for the end again, it resumes one frame later, as a pass visits
        // each slot once.
        due = endOfFrame;
        break;
      case Routine::Wait::Done:
        break;
    }
    if (!due) continue;
    Routine::Handle h = slot.handle;
    h.resume();
    // The vector may have grown during the resume; index again.
    RoutineSlot& after = routines_[i];
    after.suspendedFrame = frameCount_;
    if (h.done()) {
      after.owner = nullptr;
    } else if (h.promise().wait == Routine::Wait::Seconds) {
      h.promise().until = time_ + h.promise().seconds;
    }
  }
  // Stopped and finished routines are freed only here, never mid-resume.
  auto dead = [](RoutineSlot& r) { return !r.owner || !r.ownerLife->ptr; };
  for (auto& r : routines_) {
    if (dead(r) && r.handle) {
      r.handle.destroy();
      r.handle = {};
    }
  }
  std::erase_if(routines_, [](RoutineSlot& r) { return !r.handle; });
}

float Scene::random() {
  std::uniform_real_distribution<float> d(0.0f, 1.0f);
  return d(rng_);
}

// max is left out: (0, 3) gives 0, 1 or 2. An empty or reversed range returns min, as the
// distribution requires its lower bound not to exceed the upper.
int Scene::randomRange(int min, int max) {
  if (max <= min) return min;
  std::uniform_int_distribution<int> d(min, max - 1);
  return d(rng_);
}

float Scene::randomRange(float min, float max) {
  return min + (max - min) * random();
}

void Scene::setPointer(Vec2 screen, bool down) {
  input_.pointer = screen;
  input_.pointerDown = down;
}

void Scene::step(float realDt) {
  // 1. time
  realDt_ = realDt;
  // With a timeScale_ of 0 the frames still count and onUpdate still runs, while game time and the
  // fixed steps stand still.
  dt_ = realDt * timeScale_;
  time_ += dt_;
  ++frameCount_;
  if (pendingLoad_ && !pendingLoad_->done_) {
    // Loading is instant here; the activation hold is what the game sees.
    pendingLoad_->progress_ = 0.9f;
  }
  // 2. pending first activations
  runStarts();
  // 3. fixed steps, then rigid bodies
  runFixed();
  // 4. input
  dispatchPointer();
  // 5. per frame
  runUpdates();
  // 6. routines waiting for the next frame or a time
  resumeRoutines(false);
}

void Scene::endFrame() {
  // 8. routines waiting for the end of the frame
  resumeRoutines(true);
  // 9. destructions, then a load, then the store commit
  flushDestroys();
  if (pendingLoad_ && pendingLoad_->allowActivation && !pendingLoad_->done_) {
    // The request is taken out before the load, so that a new one made by a callback during
    // applyLoad() is kept for a later frame. The local pointer keeps this load alive until it is
    // marked done.
    auto load = pendingLoad_;
    pendingLoad_.reset();
    immediateLoad_ = false;
    applyLoad();
    load->progress_ = 1.0f;
    load->done_ = true;
  } else if (immediateLoad_) {
    immediateLoad_ = false;
    pendingLoad_.reset();
    applyLoad();
  }
  store_->commit();
}

void Scene::runStarts() {
  while (!startQueue_.empty()) {
    std::vector<std::pair<Component*, LifePtr>> queued;
    // Swapped out because onStart may queue more components. The outer loop picks those up in the
    // same call, so they too start before this frame's updates.
    queued.swap(startQueue_);
    // Dead entries out first: the sort below needs every pair comparable.
    std::erase_if(queued, [](auto& e) { return !e.second->ptr; });
    std::stable_sort(queued.begin(), queued.end(), [](auto& a, auto& b) {
      return a.first->executionOrder() < b.first->executionOrder();
    });
    for (auto& [c, life] : queued) {
      if (!life->ptr) continue;
      // Cleared even if the component is skipped below: one that was switched off before its start
      // can then be queued again when it next wakes.
      c->startQueued_ = false;
      // A component destroyed this frame still runs until the frame ends.
      if (c->started_ || !c->live_) continue;
      c->started_ = true;
      c->onStart();
    }
  }
}

// Builds the sorted lists of live components that take part in each kind of update, and reuses
// them until structure_ or switches_ changes. The shared pointer lets a walk in progress keep its
// list while a callback causes a new one to be made.
std::shared_ptr<const Scene::LiveList> Scene::sortedLive() const {
  if (liveList_ && liveList_->structure == structure_ && liveList_->switches == switches_) {
    return liveList_;
  }
  auto made = std::make_shared<LiveList>();
  made->structure = structure_;
  made->switches = switches_;
  std::vector<Component*> all;
  allComponents(all, false);
  std::erase_if(all, [](Component* c) { return !c->live_; });
  sortByOrder(all);
  for (Component* c : all) {
    for (auto [wants, walk] : {std::pair{c->updates_, &made->updates},
                               std::pair{c->fixedUpdates_, &made->fixedUpdates}}) {
      if (!wants) continue;
      walk->list.push_back(c);
      // Kept at the same index as the component, so callLive() can check the life without touching
      // a component that may be gone.
      walk->lives.push_back(c->life());
    }
  }
  liveList_ = std::move(made);
  return liveList_;
}

void Scene::callLive(void (Component::*fn)(), LiveList::Walk LiveList::*walk) {
  const auto live = sortedLive();
  const LiveList::Walk& w = (*live).*walk;
  // A callback may destroy the components after it: each is asked for its
  // life when its turn comes.
  for (size_t i = 0; i < w.list.size(); ++i) {
    Component* c = w.list[i];
    // A component that went live but has not run onStart yet is passed over until runStarts() has
    // reached it. One that becomes live during the walk is not in this list.
    if (w.lives[i]->ptr && c->live_ && c->started_) (c->*fn)();
  }
}

void Scene::runFixed() {
  // Time left over is carried to the next frame: if dt_ covers two and a half fixed steps, two run
  // now and the half remains. A short frame may run none.
  fixedTime_ += dt_;
  while (fixedTime_ >= kFixedStep) {
    fixedTime_ -= kFixedStep;
    callLive(&Component::onFixedUpdate, &LiveList::fixedUpdates);
    stepRigidBodies(*this, kFixedStep);
  }
}

void Scene::runUpdates() {
  callLive(&Component::onUpdate, &LiveList::updates);
}

static void sendPointer(Object* o, void (Component::*fn)()) {
  // Copied first, since a callback may add components to the object and so move the list being
  // walked.
  std::vector<Component*> list;
  for (auto& c : o->components()) list.push_back(c.get());
  forEachAlive(list, [fn](Component* c) {
    if (c->isActiveAndEnabled()) (c->*fn)();
  });
}

void Scene::dispatchPointer() {
  Input& in = input_;
  // Presses and releases are found by comparing with the last step: up, down, down, up gives a
  // press in the second step and a release in the fourth.
  in.pointerPressed = in.pointerDown && !lastPointerDown_;
  in.pointerReleased = !in.pointerDown && lastPointerDown_;
  lastPointerDown_ = in.pointerDown;
  if (in.touchEmulation && !in.hasRealTouches) {
    in.touches.clear();
    if (in.pointerDown) in.touches.push_back({0, in.pointer});
  }

  if (in.pointerPressed) {
    // The router is asked first, and a press it takes does not reach the objects in the scene.
    bool taken = router_ && router_->press(*this, in.pointer);
    if (!taken) {
      if (Camera* cam = mainCamera()) {
        RaycastHit hit;
        if (raycast(*this, cam->screenPointToRay(in.pointer), hit)) {
          pressed_ = hit.object;
          sendPointer(hit.object, &Component::onPointerPress);
        }
      }
    }
    return;
  }
  if (in.pointerDown) {
    // Drags go to the object that was pressed, wherever the pointer is now.
    if (Object* o = pressed_.get()) sendPointer(o, &Component::onPointerDrag);
    return;
  }
  if (in.pointerReleased) {
    if (router_) router_->release(*this, in.pointer);
    if (Object* o = pressed_.get()) {
      // Cleared before the callbacks, so the press is already over when they run.
      pressed_ = nullptr;
      sendPointer(o, &Component::onPointerRelease);
    }
  }
}

void Scene::destroyNow(Object* o) {
  structureChanged();
  // Goes before the erase, so that onDisable runs while the object and its subtree are still
  // whole; erasing the owning pointer then deletes them all.
  sleepSubtree(o);
  auto& from = o->parent_ ? o->parent_->children_ : roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == o; });
  if (it != from.end()) from.erase(it);
}

void Scene::flushDestroys() {
  // Disabling callbacks may destroy more; loop until quiet.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    std::vector<std::pair<Component*, LifePtr>> comps;
    comps.swap(destroyComponents_);
    for (auto& [c, life] : comps) {
      // An entry may have gone with something destroyed earlier. If a parent and its child are
      // both queued, deleting the parent clears the child's life and the child's own entry is
      // skipped.
      if (!life->ptr) continue;
      sleep(c);
      stopRoutines(c);
      if (!life->ptr) continue;
      auto& v = c->object_->components_;
      Component* gone = c;  // clang 14 cannot capture a structured binding
      auto it = std::find_if(v.begin(), v.end(), [gone](auto& p) { return p.get() == gone; });
      if (it != v.end()) {
        v.erase(it);
        structureChanged();
      }
    }
    std::vector<std::pair<Object*, LifePtr>> objs;
    objs.swap(destroyObjects_);
    for (auto& [o, life] : objs) {
      if (life->ptr) destroyNow(o);
    }
  }
  // Frees the routines whose owners have just been destroyed or stopped, rather than leaving them
  // for the next resumeRoutines().
  std::erase_if(routines_, [](RoutineSlot& r) {
    if ((!r.owner || !r.ownerLife->ptr) && r.handle) {
      r.handle.destroy();
      return true;
    }
    return !r.handle;
  });
}

}  // namespace pindora
