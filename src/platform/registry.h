#pragma once
// The component registry: every component type declares its name, fields,
// bindable methods and default execution order once, next to its class:
//
//   PINDORA_COMPONENT(AutoPen) {
//     t.field("Speed", &AutoPen::Speed);
//     t.field("APM", &AutoPen::APM);
//     t.method("OnDown", &AutoPen::OnDown);
//   }
//
// The scene file sets fields by these names; copies remap the references the
// fields hold; buttons call the methods by name. The macro defines
// pindoraRegister_AutoPen(), which the folder's registration function
// (registerCanvasComponents() in canvas/CanvasComponents.cpp) calls: a type
// is known to scene files once its folder is registered.
//
// What a component cannot work without is declared here too, and the loader
// refuses a scene that lacks it instead of letting the component crash:
//
//   t.field("Konfetti", &Final::Konfetti).required();   // or t.required(...)
//   t.needsTag("AddColor");          // some object of the scene has this tag
//   t.needsComponent<UiImage>();     // its own object has a UiImage
//   t.single();                      // at most one of this type in a scene
//   t.check([](const Final& f, std::vector<std::string>& problems) { ... });

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/texture.h"

namespace pindora {

using Json = nlohmann::json;

// What the scene file loader offers a field while it is set.
class FieldLoader {
 public:
  virtual ~FieldLoader() = default;
  virtual TexturePtr texture(const Json& v, std::string& error) = 0;
  virtual SpritePtr sprite(const Json& v, std::string& error) = 0;
  virtual MaterialPtr material(const Json& v, std::string& error) = 0;
  virtual MeshPtr mesh(const Json& v, std::string& error) = 0;
  virtual AudioClipPtr audio(const Json& v, std::string& error) = 0;
  virtual FontPtr font(const Json& v, std::string& error) = 0;
  // Resolves an object reference once the whole scene is built; resolve
  // returns false with a message when the object does not fit.
  virtual bool deferRef(const Json& v, std::function<bool(Object*, std::string&)> resolve,
                        std::string& error) = 0;
};

// How a C++ field type is read from the scene file and which references it
// holds. Specialised below for every supported type.
template <class T, class Enable = void>
struct FieldCodec;

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<bool(Component&, const Json&, FieldLoader&, std::string&)> set;
  std::function<void(Component&, const std::function<void(RefBase&)>&)> visitRefs;
  std::function<Json(const Component&)> get;  // for dumps; may be empty
  // A required field must be set once the scene is built: a reference to an
  // object, an asset, a non-empty list whose items are all set.
  bool required = false;
  bool isReference = false;
  std::function<bool(const Component&)> isSet;
};

struct MethodInfo {
  std::string name;
  bool takesInt = false;
  std::function<void(Component&, int)> call;
};

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  int defaultOrder = 0;
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  // Tags that some object of the scene must carry for this type to work.
  std::vector<std::string> requiredTags;
  // At most one component of this type in a scene.
  bool single = false;
  // Checks of the built component beyond single fields (sizes that must
  // match, say); each appends one message per problem.
  std::vector<std::function<void(const Component&, std::vector<std::string>&)>> checks;

  const FieldInfo* field(std::string_view n) const;
  const MethodInfo* method(std::string_view n) const;
  // Of two methods with one name, the one that takes an integer or not.
  const MethodInfo* method(std::string_view n, bool takesInt) const;
  void visitRefs(Component& c, const std::function<void(RefBase&)>& fn) const;
};

class ComponentRegistry {
 public:
  static const ComponentType* find(std::type_index type);
  static const ComponentType* find(std::string_view name);
  static std::vector<const ComponentType*> all();
  // Used by PINDORA_COMPONENT.
  static void add(std::string name, std::type_index type, std::function<void(ComponentType&)> fill);
  static ComponentType* ensure(std::type_index type);
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& t) : t_(t) {}

  template <class F>
  TypeBuilder& field(const char* name, F T::*member) {
    FieldInfo f;
    f.name = name;
    f.typeName = FieldCodec<F>::typeName();
    f.set = [member](Component& c, const Json& v, FieldLoader& l, std::string& err) {
      return FieldCodec<F>::read(v, static_cast<T&>(c).*member, l, err);
    };
    if constexpr (FieldCodec<F>::hasRefs) {
      f.visitRefs = [member](Component& c, const std::function<void(RefBase&)>& fn) {
        FieldCodec<F>::visit(static_cast<T&>(c).*member, fn);
      };
    }
    f.get = [member](const Component& c) {
      return FieldCodec<F>::write(static_cast<const T&>(c).*member);
    };
    f.isReference = FieldCodec<F>::hasRefs;
    f.isSet = [member](const Component& c) { return fieldIsSet(static_cast<const T&>(c).*member); };
    last_ = f.name;
    replace(std::move(f));
    return *this;
  }

  // Marks the field declared last as one the component cannot work without.
  TypeBuilder& required() {
    for (auto& e : t_.fields) {
      if (e.name == last_) e.required = true;
    }
    return *this;
  }
  template <class F>
  TypeBuilder& required(const char* name, F T::*member) {
    return field(name, member).required();
  }
  TypeBuilder& single() {
    t_.single = true;
    return *this;
  }
  TypeBuilder& needsTag(const char* tag) {
    t_.requiredTags.emplace_back(tag);
    return *this;
  }
  // As above, for a component that takes a C from the tagged object: the
  // first one carrying the tag, the one Scene::findWithTag gives, has a C.
  template <class C>
  TypeBuilder& needsTag(const char* tag) {
    needsTag(tag);
    t_.checks.push_back(
        [tag = std::string(tag)](const Component& c, std::vector<std::string>& out) {
          const Object* o = c.scene().findWithTag(tag);
          if (!o || o->get<C>()) return;  // no such object is said by the tag's rule
          out.push_back("needs the object tagged \"" + tag + "\" to have a " + nameOf<C>() +
                        ", and '" + o->path() + "' has none");
        });
    return *this;
  }
  // The component's own object (or, with below, it or an object under it)
  // carries a C: for a component that finds its partner there itself.
  template <class C>
  TypeBuilder& needsComponent(bool below = false) {
    t_.checks.push_back([below](const Component& c, std::vector<std::string>& out) {
      const Object& o = c.object();
      if (below ? o.getInChildren<C>(true) != nullptr : o.get<C>() != nullptr) return;
      out.push_back("needs a " + nameOf<C>() +
                    (below ? " on its object or one below it" : " on its object"));
    });
    return *this;
  }
  TypeBuilder& check(std::function<void(const T&, std::vector<std::string>&)> fn) {
    t_.checks.push_back([fn = std::move(fn)](const Component& c, std::vector<std::string>& out) {
      fn(static_cast<const T&>(c), out);
    });
    return *this;
  }

  TypeBuilder& method(const char* name, void (T::*fn)()) {
    t_.methods.push_back({name, false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  TypeBuilder& method(const char* name, void (T::*fn)(int)) {
    t_.methods.push_back({name, true, [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a); }});
    return *this;
  }
  // Takes the fields and methods of a registered base class.
  template <class B>
  TypeBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    ComponentType* b = ComponentRegistry::ensure(typeid(B));
    if (b) {
      for (auto& f : b->fields) replace(f);
      for (auto& m : b->methods) t_.methods.push_back(m);
      for (auto& tag : b->requiredTags) t_.requiredTags.push_back(tag);
      for (auto& c : b->checks) t_.checks.push_back(c);
      t_.defaultOrder = b->defaultOrder;
    }
    return *this;
  }
  TypeBuilder& order(int o) {
    t_.defaultOrder = o;
    return *this;
  }

 private:
  // The name a scene file gives C, for the messages of the checks.
  template <class C>
  static std::string nameOf() {
    const ComponentType* t = ComponentRegistry::find(typeid(C));
    return t ? t->name : std::string(typeid(C).name());
  }
  void replace(FieldInfo f) {
    for (auto& e : t_.fields) {
      if (e.name == f.name) {
        e = std::move(f);
        return;
      }
    }
    t_.fields.push_back(std::move(f));
  }
  template <class F>
  static bool fieldIsSet(const F& v) {
    if constexpr (requires { v.valid(); }) {
      return v.valid();
    } else if constexpr (requires { v.get() == nullptr; }) {
      return v != nullptr;
    } else if constexpr (requires {
                           v.empty();
                           v.begin();
                         }) {
      if (v.empty()) return false;
      if constexpr (!std::is_same_v<F, std::string>) {
        for (const auto& x : v) {
          if (!fieldIsSet(x)) return false;
        }
      }
      return true;
    } else {
      return true;
    }
  }

  ComponentType& t_;
  std::string last_;
};

template <class T>
bool registerComponent(const char* name, void (*describe)(TypeBuilder<T>&)) {
  ComponentRegistry::add(name, typeid(T), [name, describe](ComponentType& t) {
    t.name = name;
    t.type = typeid(T);
    t.create = [] { return makeComponent<T>(); };
    t.clone = [](const Component& c) { return makeComponent<T>(static_cast<const T&>(c)); };
    TypeBuilder<T> b(t);
    describe(b);
  });
  return true;
}

#define PINDORA_COMPONENT(Type)                                         \
  static void pindoraDescribe_##Type(::pindora::TypeBuilder<Type>& t);  \
  void pindoraRegister_##Type() {                                       \
    ::pindora::registerComponent<Type>(#Type, &pindoraDescribe_##Type); \
  }                                                                     \
  static void pindoraDescribe_##Type([[maybe_unused]] ::pindora::TypeBuilder<Type>& t)

// ---------------------------------------------------------------------------
// Codecs

std::string jsonTypeName(const Json& v);

// A JSON number as a float; false with a message for anything else and for a
// number beyond the range of a float.
bool readFloat(const Json& v, float& out, std::string& err);

// A JSON integer that fits T; false with a message otherwise.
template <class T>
bool readInteger(const Json& v, T& out, std::string& err) {
  if (!v.is_number_integer()) return (err = "expected an integer, found " + jsonTypeName(v)), false;
  bool fits;
  if (v.is_number_unsigned()) {
    fits = v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max());
  } else {
    const int64_t i = v.get<int64_t>();
    fits =
        i >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
        (i < 0 || static_cast<uint64_t>(i) <= static_cast<uint64_t>(std::numeric_limits<T>::max()));
  }
  if (!fits) {
    err = "integer " + v.dump() + " is out of range (" +
          std::to_string(std::numeric_limits<T>::min()) + " to " +
          std::to_string(std::numeric_limits<T>::max()) + ")";
    return false;
  }
  out = v.get<T>();
  return true;
}

template <>
struct FieldCodec<bool> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "boolean"; }
  static bool read(const Json& v, bool& out, FieldLoader&, std::string& err) {
    if (!v.is_boolean()) return (err = "expected a boolean, found " + jsonTypeName(v)), false;
    out = v.get<bool>();
    return true;
  }
  static Json write(const bool& v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "integer"; }
  static bool read(const Json& v, T& out, FieldLoader&, std::string& err) {
    return readInteger(v, out, err);
  }
  static Json write(const T& v) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "integer"; }
  static bool read(const Json& v, T& out, FieldLoader&, std::string& err) {
    int i = 0;
    if (!readInteger(v, i, err)) return false;
    out = static_cast<T>(i);
    return true;
  }
  static Json write(const T& v) { return static_cast<int>(v); }
};

template <>
struct FieldCodec<float> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "number"; }
  static bool read(const Json& v, float& out, FieldLoader&, std::string& err) {
    return readFloat(v, out, err);
  }
  static Json write(const float& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "text"; }
  static bool read(const Json& v, std::string& out, FieldLoader&, std::string& err) {
    if (!v.is_string()) return (err = "expected a text, found " + jsonTypeName(v)), false;
    out = v.get<std::string>();
    return true;
  }
  static Json write(const std::string& v) { return v; }
};

bool readFloats(const Json& v, float* out, int n, std::string& err);

template <>
struct FieldCodec<Vec2> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "2-vector"; }
  static bool read(const Json& v, Vec2& out, FieldLoader&, std::string& err) {
    return readFloats(v, &out.x, 2, err);
  }
  static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "3-vector"; }
  static bool read(const Json& v, Vec3& out, FieldLoader&, std::string& err) {
    return readFloats(v, &out.x, 3, err);
  }
  static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

// A colour is [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
bool readColour(const Json& v, Colour& out, std::string& err);

template <>
struct FieldCodec<Colour> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "colour"; }
  static bool read(const Json& v, Colour& out, FieldLoader&, std::string& err) {
    return readColour(v, out, err);
  }
  static Json write(const Colour& c) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <>
struct FieldCodec<TexturePtr> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "texture"; }
  static bool read(const Json& v, TexturePtr& out, FieldLoader& l, std::string& err) {
    if (v.is_null()) return (out = nullptr), true;
    out = l.texture(v, err);
    return out != nullptr;
  }
  static Json write(const TexturePtr& t) { return t ? Json(t->name()) : Json(); }
};

template <>
struct FieldCodec<SpritePtr> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "sprite"; }
  static bool read(const Json& v, SpritePtr& out, FieldLoader& l, std::string& err) {
    if (v.is_null()) return (out = nullptr), true;
    out = l.sprite(v, err);
    return out != nullptr;
  }
  static Json write(const SpritePtr& s) { return s ? Json(s->name) : Json(); }
};

template <>
struct FieldCodec<MaterialPtr> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "material"; }
  static bool read(const Json& v, MaterialPtr& out, FieldLoader& l, std::string& err) {
    if (v.is_null()) return (out = nullptr), true;
    out = l.material(v, err);
    return out != nullptr;
  }
  static Json write(const MaterialPtr& m) { return m ? Json(m->name) : Json(); }
};

template <>
struct FieldCodec<MeshPtr> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "mesh"; }
  static bool read(const Json& v, MeshPtr& out, FieldLoader& l, std::string& err) {
    if (v.is_null()) return (out = nullptr), true;
    out = l.mesh(v, err);
    return out != nullptr;
  }
  static Json write(const MeshPtr& m) { return m ? Json(m->name) : Json(); }
};

template <>
struct FieldCodec<AudioClipPtr> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "audio clip"; }
  static bool read(const Json& v, AudioClipPtr& out, FieldLoader& l, std::string& err) {
    if (v.is_null()) return (out = nullptr), true;
    out = l.audio(v, err);
    return out != nullptr;
  }
  static Json write(const AudioClipPtr& a) { return a ? Json(a->name) : Json(); }
};

template <>
struct FieldCodec<FontPtr> {
  static constexpr bool hasRefs = false;
  static std::string typeName() { return "font"; }
  static bool read(const Json& v, FontPtr& out, FieldLoader& l, std::string& err) {
    if (v.is_null()) return (out = nullptr), true;
    out = l.font(v, err);
    return out != nullptr;
  }
  static Json write(const FontPtr& f) { return f ? Json(f->name) : Json(); }
};

// References: {"ref": "Path/To/Object"} or the path text alone. Paths that
// start with "./" are relative to the root of the template instance.
template <class T>
struct FieldCodec<Ref<T>> {
  static constexpr bool hasRefs = true;
  static std::string typeName() {
    if constexpr (std::is_same_v<T, Object>) {
      return "object reference";
    } else {
      return "component reference";
    }
  }
  static bool read(const Json& v, Ref<T>& out, FieldLoader& l, std::string& err) {
    if (v.is_null()) return (out = nullptr), true;
    return l.deferRef(
        v,
        [&out](Object* o, std::string& e) {
          if constexpr (std::is_same_v<T, Object>) {
            out = o;
            return true;
          } else {
            T* c = o->get<T>();
            if (!c) {
              const ComponentType* t = ComponentRegistry::find(typeid(T));
              e = "object '" + o->path() + "' has no " + (t ? t->name : std::string("such")) +
                  " component";
              return false;
            }
            out = c;
            return true;
          }
        },
        err);
  }
  static void visit(Ref<T>& r, const std::function<void(RefBase&)>& fn) { fn(r); }
  static Json write(const Ref<T>& r) {
    if constexpr (std::is_same_v<T, Object>) {
      return r ? Json(r->path()) : Json();
    } else {
      return r ? Json(r->object().path()) : Json();
    }
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static constexpr bool hasRefs = FieldCodec<T>::hasRefs;
  static std::string typeName() { return "list of " + FieldCodec<T>::typeName(); }
  static bool read(const Json& v, std::vector<T>& out, FieldLoader& l, std::string& err) {
    if (!v.is_array()) return (err = "expected a list, found " + jsonTypeName(v)), false;
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      if (!FieldCodec<T>::read(v[i], out[i], l, err)) {
        err = "item " + std::to_string(i) + ": " + err;
        return false;
      }
    }
    return true;
  }
  static void visit(std::vector<T>& v, const std::function<void(RefBase&)>& fn) {
    if constexpr (FieldCodec<T>::hasRefs) {
      for (auto& x : v) FieldCodec<T>::visit(x, fn);
    }
  }
  static Json write(const std::vector<T>& v) {
    Json a = Json::array();
    for (auto& x : v) a.push_back(FieldCodec<T>::write(x));
    return a;
  }
};

}  // namespace pindora
