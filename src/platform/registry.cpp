/*
 * Holds the process-wide table of component types, found by C++ type or by name, and the JSON
 * readers for floats and colours. Registering a type stores only a function that describes it; the
 * description is built at the first lookup and kept. A type can therefore be registered before the
 * base class it builds on, as long as both are in before either is looked up.
 */
#include "platform/registry.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace pindora {

namespace {

struct Entry {
  std::string name;
  std::function<void(ComponentType&)> fill;
  std::unique_ptr<ComponentType> type;
  bool filling = false;
};

struct Registry {
  // Names lead to a type index and only this map owns the entries, so both kinds of lookup end at
  // the same description. std::less<> below allows a search by string_view without building a
  // string.
  std::map<std::type_index, Entry> byType;
  std::map<std::string, std::type_index, std::less<>> byName;
};

Registry& registry() {
  static Registry r;
  return r;
}

ComponentType* described(Entry& e) {
  // fill may look up other types, such as a base class. If that leads back to this entry, filling
  // makes the inner call return null instead of recursing without end.
  if (!e.type && !e.filling) {
    e.filling = true;
    auto t = std::make_unique<ComponentType>();
    e.fill(*t);
    e.type = std::move(t);
    e.filling = false;
  }
  return e.type.get();
}

}  // namespace

const FieldInfo* ComponentType::field(std::string_view n) const {
  for (auto& f : fields) {
    if (f.name == n) return &f;
  }
  return nullptr;
}

const MethodInfo* ComponentType::method(std::string_view n) const {
  for (auto& m : methods) {
    if (m.name == n) return &m;
  }
  return nullptr;
}

void ComponentType::visitRefs(Component& c, const std::function<void(RefBase&)>& fn) const {
  for (auto& f : fields) {
    // Fields that hold no references have an empty visitRefs, and calling an empty std::function
    // would throw.
    if (f.visitRefs) f.visitRefs(c, fn);
  }
}

void ComponentRegistry::add(std::string name, std::type_index type,
                            std::function<void(ComponentType&)> fill) {
  Registry& r = registry();
  if (r.byName.count(name)) {
    std::fprintf(stderr, "pindora: error: component type '%s' is registered twice\n", name.c_str());
    return;
  }
  // The name is copied here before the next line moves it away, so the order of the two matters.
  r.byName.emplace(name, type);
  r.byType.emplace(type, Entry{std::move(name), std::move(fill), nullptr, false});
}

ComponentType* ComponentRegistry::ensure(std::type_index type) {
  Registry& r = registry();
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : described(it->second);
}

const ComponentType* ComponentRegistry::find(std::type_index type) {
  return ensure(type);
}

const ComponentType* ComponentRegistry::find(std::string_view name) {
  Registry& r = registry();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : ensure(it->second);
}

// Describes types not yet looked up as well. The order is that of std::type_index, neither by name
// nor by registration.
std::vector<const ComponentType*> ComponentRegistry::all() {
  std::vector<const ComponentType*> out;
  for (auto& [type, e] : registry().byType) out.push_back(described(e));
  return out;
}

std::string jsonTypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a text";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "a value";
  }
}

bool readFloat(const Json& v, float& out, std::string& err) {
  if (!v.is_number()) return (err = "expected a number, found " + jsonTypeName(v)), false;
  const double d = v.get<double>();
  // Written as a negated <= so that NaN, which fails every comparison, is refused too. 3e38
  // passes, 1e39 does not.
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
    err = "number " + v.dump() + " is beyond the range of a float";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// Writes straight into out, so a bad item 2 leaves items 0 and 1 already changed.
bool readFloats(const Json& v, float* out, int n, std::string& err) {
  if (!v.is_array() || static_cast<int>(v.size()) != n) {
    err = "expected a list of " + std::to_string(n) + " numbers, found " + jsonTypeName(v);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!v[i].is_number()) {
      err = "expected a list of " + std::to_string(n) + " numbers";
      return false;
    }
    if (!readFloat(v[i], out[i], err)) return false;
  }
  return true;
}

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool readColour(const Json& v, Colour& out, std::string& err) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {0, 0, 0, 1};
      bool ok = true;
      // Each step reads one pair of digits after the '#'. "#ff8800" gives i = 0, 2, 4 and the
      // channels 1, 136 / 255 = 0.533 and 0; alpha keeps its 1 unless a fourth pair follows.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) ok = false;
        ch[i / 2] = (hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
      }
    }
    err = "expected a colour like \"#ff8800\", found \"" + s + "\"";
    return false;
  }
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    float ch[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) return (err = "colour channels must be numbers"), false;
      if (!readFloat(v[i], ch[i], err)) return false;
    }
    // out is set only once every channel has been read, and the values are not clamped to 0..1.
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  err = "expected a colour ([r, g, b, a] or \"#rrggbb\"), found " + jsonTypeName(v);
  return false;
}

}  // namespace pindora
