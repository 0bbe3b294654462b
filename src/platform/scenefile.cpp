#include "platform/scenefile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/assets.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace pindora {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

bool readAll(const std::string& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

std::string parseMessage(const char* what) {
  // "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
  std::string m = what;
  size_t close = m.find("] ");
  return close == std::string::npos ? m : m.substr(close + 2);
}

std::string inQuotes(const std::string& s) {
  return "'" + s + "'";
}

// One problem, formatted once the build is over so that object paths show
// the final names (an instance is renamed after its template is built).
struct Problem {
  std::string file;
  Object* object = nullptr;
  std::string extraPath;  // appended to the object's path
  std::string field;
  std::string message;
};

struct Deferred {
  std::string file;
  Object* object;
  std::string label;
  Component* component;
  std::string fieldName;
  uint64_t generation;
  std::string path;
  std::string componentName;
  Object* scope;
  std::function<bool(Object*, std::string&)> resolve;
};

class Builder : public FieldLoader {
 public:
  Builder(Scene& scene, Assets& assets, const std::map<std::string, SceneFile::Source>& templates,
          const std::map<std::string, SceneFile::Source>& materials)
      : scene_(scene), assets_(assets), templates_(templates), materials_(materials) {}

  void buildMaterials() {
    for (auto& [name, src] : materials_) {
      std::string err;
      MaterialPtr m = makeMaterial(*src.json, err);
      if (!m) {
        problem(src.file, nullptr, "", "material " + inQuotes(name), err);
        continue;
      }
      m->name = name;
      assets_.addNamedMaterial(name, m);
    }
  }

  void buildTop(const SceneFile::Source& src) {
    std::vector<std::string> stack;
    if (Object* o = buildObject(*src.json, src.file, nullptr, nullptr, nullptr, stack)) {
      roots_.push_back(o);
    }
  }

  void resolveRefs() {
    for (auto& d : deferred_) {
      auto it = generation_.find({d.component, d.fieldName});
      if (it == generation_.end() || it->second != d.generation) continue;  // overridden later
      Object* target = findPath(d.path, d.scope);
      if (!target) {
        std::string where =
            d.path[0] == '.' && d.scope ? " under " + inQuotes(d.scope->path()) : "";
        problem(d.file, d.object, "", d.label, "no object at " + inQuotes(d.path) + where);
        continue;
      }
      if (!d.componentName.empty() && !target->getByTypeName(d.componentName)) {
        problem(d.file, d.object, "", d.label,
                "object " + inQuotes(target->path()) + " has no " + d.componentName + " component");
        continue;
      }
      std::string err;
      if (!d.resolve(target, err)) problem(d.file, d.object, "", d.label, err);
    }
    deferred_.clear();
  }

  void applySurvivors() {
    // Last: lifting a child to the root changes the paths references use.
    for (Object* o : survivors_) o->dontDestroyOnLoad();
  }

  bool failed() const { return !problems_.empty(); }
  const std::vector<Object*>& roots() const { return roots_; }

  void report(std::vector<std::string>& out) const {
    std::set<std::string> seen;
    for (auto& p : problems_) {
      std::string line = p.file + ": ";
      if (p.object || !p.extraPath.empty()) {
        std::string path = p.object ? p.object->path() : "";
        if (!p.extraPath.empty()) path += (path.empty() ? "" : "/") + p.extraPath;
        line += path + ": ";
      }
      if (!p.field.empty()) line += p.field + ": ";
      line += p.message;
      if (seen.insert(line).second) out.push_back(line);
    }
  }

  // FieldLoader

  static bool isPath(const Json& v, const char* what, std::string& error) {
    if (v.is_string()) return true;
    error = std::string("expected ") + what + ", found " + jsonTypeName(v);
    return false;
  }

  TexturePtr texture(const Json& v, std::string& error) override {
    return isPath(v, "a texture path", error) ? assets_.texture(v.get<std::string>(), &error)
                                              : nullptr;
  }

  SpritePtr sprite(const Json& v, std::string& error) override {
    if (v.is_string()) {
      TexturePtr t = texture(v, error);
      if (!t) return nullptr;
      SpritePtr s = makeSprite(t, 100.0f);
      s->name = v.get<std::string>();
      return s;
    }
    if (!v.is_object() || !v.contains("texture")) {
      error = "expected a texture path or {\"texture\": path, \"rect\": [x, y, w, h], \"ppu\": n}";
      return nullptr;
    }
    for (auto& [k, _] : v.items()) {
      if (k != "texture" && k != "rect" && k != "ppu") {
        error = "unknown sprite key " + inQuotes(k);
        return nullptr;
      }
    }
    TexturePtr t = texture(v["texture"], error);
    if (!t) return nullptr;
    SpritePtr s = makeSprite(t, 100.0f);
    s->name = v["texture"].get<std::string>();
    if (v.contains("ppu")) {
      if (!v["ppu"].is_number() || v["ppu"].get<float>() <= 0) {
        error = "sprite ppu must be a number above 0";
        return nullptr;
      }
      s->pixelsPerUnit = v["ppu"].get<float>();
    }
    if (v.contains("rect")) {
      const Json& r = v["rect"];
      bool ints = r.is_array() && r.size() == 4;
      for (size_t i = 0; ints && i < 4; ++i) ints = r[i].is_number_integer();
      if (!ints) {
        error = "sprite rect must be [x, y, width, height] in whole pixels";
        return nullptr;
      }
      Rect rect{r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
      if (rect.x < 0 || rect.y < 0 || rect.empty() || rect.x + rect.width > t->width() ||
          rect.y + rect.height > t->height()) {
        error = "sprite rect lies outside the " + std::to_string(t->width()) + " x " +
                std::to_string(t->height()) + " texture";
        return nullptr;
      }
      s->rect = rect;
    }
    return s;
  }

  MaterialPtr material(const Json& v, std::string& error) override {
    if (v.is_string()) {
      MaterialPtr m = assets_.namedMaterial(v.get<std::string>());
      if (!m) error = "unknown material " + inQuotes(v.get<std::string>());
      return m;
    }
    return makeMaterial(v, error);
  }

  MeshPtr mesh(const Json& v, std::string& error) override {
    return isPath(v, "a mesh name or OBJ path", error) ? assets_.mesh(v.get<std::string>(), &error)
                                                       : nullptr;
  }

  AudioClipPtr audio(const Json& v, std::string& error) override {
    return isPath(v, "a WAV path", error) ? assets_.audio(v.get<std::string>(), &error) : nullptr;
  }

  FontPtr font(const Json& v, std::string& error) override {
    return isPath(v, "a font path", error) ? assets_.font(v.get<std::string>(), &error) : nullptr;
  }

  bool deferRef(const Json& v, std::function<bool(Object*, std::string&)> resolve,
                std::string& error) override {
    std::string path, component;
    if (v.is_string()) {
      path = v.get<std::string>();
    } else if (v.is_object() && v.contains("ref") && v["ref"].is_string()) {
      path = v["ref"].get<std::string>();
      for (auto& [k, x] : v.items()) {
        if (k == "ref") continue;
        if (k != "component" || !x.is_string()) {
          error = k == "component" ? "reference component must be a text"
                                   : "unknown reference key " + inQuotes(k);
          return false;
        }
        component = x.get<std::string>();
      }
    } else {
      error =
          "expected a reference (\"Path/To/Object\" or {\"ref\": path}), found " + jsonTypeName(v);
      return false;
    }
    if (path.empty() || path == "#") {
      error = "empty reference";
      return false;
    }
    deferred_.push_back({ctx_.file, ctx_.object, ctx_.label, ctx_.component, ctx_.fieldName,
                         generation_[{ctx_.component, ctx_.fieldName}], path, component, ctx_.scope,
                         std::move(resolve)});
    return true;
  }

 private:
  enum class Mode { Plain, Instance, Override };

  void problem(const std::string& file, Object* o, const std::string& extra,
               const std::string& field, const std::string& message) {
    problems_.push_back({file, o, extra, field, message});
  }

  MaterialPtr makeMaterial(const Json& v, std::string& error) {
    if (!v.is_object()) {
      error = "expected a material name or {\"shader\", \"colour\", \"textures\"}, found " +
              jsonTypeName(v);
      return nullptr;
    }
    auto m = std::make_shared<Material>();
    for (auto& [k, x] : v.items()) {
      if (k == "shader") {
        if (!x.is_string()) return (error = "material shader must be a text"), nullptr;
        m->shader = x.get<std::string>();
      } else if (k == "colour") {
        if (!readColour(x, m->colour, error)) return nullptr;
      } else if (k == "textures" && x.is_object()) {
        for (auto& [slot, path] : x.items()) {
          TexturePtr t = texture(path, error);
          if (!t) return (error = "texture slot " + slot + ": " + error), nullptr;
          m->textures[slot] = t;
        }
      } else if (k == "floats" && x.is_object()) {
        for (auto& [name, f] : x.items()) {
          if (!f.is_number())
            return (error = "material float " + name + " must be a number"), nullptr;
          m->floats[name] = f.get<float>();
        }
      } else {
        error = "unknown material key " + inQuotes(k);
        return nullptr;
      }
    }
    return m;
  }

  Object* buildObject(const Json& e, const std::string& file, Object* parent, Object* scope,
                      const std::string* defaultName, std::vector<std::string>& stack) {
    if (!e.is_object()) {
      problem(file, parent, "", "",
              "an object entry must be a JSON object, found " + jsonTypeName(e));
      return nullptr;
    }
    if (e.contains("template")) return buildInstance(e, file, parent, scope, stack);
    std::string name;
    if (e.contains("name") && e["name"].is_string()) {
      name = e["name"].get<std::string>();
    } else if (defaultName) {
      name = *defaultName;
    } else {
      problem(file, parent, "", "", "an object entry needs a \"name\" text");
      return nullptr;
    }
    Object* o = scene_.createObject(name, parent);
    applyKeys(o, e, file, scope ? scope : o, Mode::Plain, stack);
    return o;
  }

  Object* buildInstance(const Json& e, const std::string& file, Object* parent, Object* scope,
                        std::vector<std::string>& stack) {
    std::string shown = e.contains("name") && e["name"].is_string() ? e["name"].get<std::string>()
                                                                    : std::string("?");
    if (!e["template"].is_string()) {
      problem(file, parent, shown, "template", "expected a template name");
      return nullptr;
    }
    std::string name = e["template"].get<std::string>();
    auto it = templates_.find(name);
    if (it == templates_.end()) {
      problem(file, parent, shown, "template", "unknown template " + inQuotes(name));
      return nullptr;
    }
    if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
      problem(file, parent, shown, "template", "template " + inQuotes(name) + " contains itself");
      return nullptr;
    }
    stack.push_back(name);
    // The template's own "./" references are relative to this instance.
    Object* o = buildObject(*it->second.json, it->second.file, parent, nullptr, &name, stack);
    stack.pop_back();
    if (!o) return nullptr;
    Object* entryScope = scope ? scope : o;
    applyKeys(o, e, file, entryScope, Mode::Instance, stack);
    if (e.contains("set")) {
      const Json& set = e["set"];
      if (!set.is_object()) {
        problem(file, o, "", "set", "expected {\"Child/Path\": {overrides}}");
        return o;
      }
      for (auto& [path, ov] : set.items()) {
        std::string rel = path;
        if (rel.rfind("./", 0) == 0) rel = rel.substr(2);
        Object* target = rel == "." || rel.empty() ? o : o->child(rel);
        if (!target) {
          problem(file, o, "", "set", "no object at " + inQuotes(path) + " in the instance");
          continue;
        }
        if (!ov.is_object()) {
          problem(file, target, "", "set", "expected an object of overrides");
          continue;
        }
        applyKeys(target, ov, file, entryScope, Mode::Override, stack);
      }
    }
    return o;
  }

  bool readVec3(const Json& v, Vec3& out, const std::string& file, Object* o, const char* key) {
    std::string err;
    if (readFloats(v, &out.x, 3, err)) return true;
    problem(file, o, "", key, err);
    return false;
  }

  void applyKeys(Object* o, const Json& e, const std::string& file, Object* scope, Mode mode,
                 std::vector<std::string>& stack) {
    static const char* const kOrder[] = {"name",  "tag",      "active",     "position", "rotation",
                                         "scale", "survives", "components", "children"};
    for (const char* key : kOrder) {
      if (!e.contains(key)) continue;
      const Json& v = e[key];
      std::string k = key;
      if (k == "name") {
        if (!v.is_string()) {
          problem(file, o, "", k, "expected a text");
        } else if (mode != Mode::Plain) {
          o->setName(v.get<std::string>());
        }
      } else if (k == "tag") {
        if (v.is_string()) {
          o->setTag(v.get<std::string>());
        } else {
          problem(file, o, "", k, "expected a text");
        }
      } else if (k == "active" || k == "survives") {
        if (!v.is_boolean()) {
          problem(file, o, "", k, "expected a boolean, found " + jsonTypeName(v));
        } else if (k == "active") {
          o->setActive(v.get<bool>());
        } else if (v.get<bool>()) {
          survivors_.push_back(o);
        }
      } else if (k == "position" || k == "rotation" || k == "scale") {
        Vec3 x;
        if (!readVec3(v, x, file, o, key)) continue;
        if (k == "position") o->setLocalPosition(x);
        if (k == "rotation") o->setLocalEulerAngles(x);
        if (k == "scale") o->setLocalScale(x);
      } else if (k == "components") {
        addComponents(o, v, file, scope);
      } else if (k == "children") {
        if (!v.is_array()) {
          problem(file, o, "", k, "expected a list of objects");
          continue;
        }
        for (auto& child : v) buildObject(child, file, o, scope, nullptr, stack);
      }
    }
    for (auto& [k, v] : e.items()) {
      if (std::find(std::begin(kOrder), std::end(kOrder), k) != std::end(kOrder)) continue;
      if (mode == Mode::Instance && (k == "template" || k == "set")) continue;
      const ComponentType* t = mode != Mode::Plain ? ComponentRegistry::find(k) : nullptr;
      if (!t) {
        problem(file, o, "", "", "unknown key " + inQuotes(k));
        continue;
      }
      overrideComponent(o, *t, v, file, scope);
    }
  }

  void overrideComponent(Object* o, const ComponentType& t, const Json& v, const std::string& file,
                         Object* scope) {
    Component* c = o->getByTypeName(t.name);
    if (!c) {
      problem(file, o, "", "", "no " + t.name + " component to override");
      return;
    }
    if (!v.is_object()) {
      problem(file, o, "", t.name, "expected {field: value}");
      return;
    }
    for (auto& [k, x] : v.items()) {
      if (k == "type") continue;
      if (k == "enabled" || k == "order") {
        setSwitch(c, t, k, x, file, o);
        continue;
      }
      setField(c, t, k, x, file, o, scope);
    }
  }

  void setSwitch(Component* c, const ComponentType& t, const std::string& k, const Json& x,
                 const std::string& file, Object* o) {
    if (k == "enabled") {
      if (x.is_boolean()) {
        c->setEnabled(x.get<bool>());
      } else {
        problem(file, o, "", t.name + ".enabled", "expected a boolean, found " + jsonTypeName(x));
      }
    } else if (x.is_number_integer()) {
      c->setExecutionOrder(x.get<int>());
    } else {
      problem(file, o, "", t.name + ".order", "expected an integer, found " + jsonTypeName(x));
    }
  }

  void addComponents(Object* o, const Json& list, const std::string& file, Object* scope) {
    if (!list.is_array()) {
      problem(file, o, "", "components", "expected a list of components");
      return;
    }
    for (auto& entry : list) {
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
        problem(file, o, "", "components", "a component entry needs a \"type\" text");
        continue;
      }
      std::string name = entry["type"].get<std::string>();
      const ComponentType* t = ComponentRegistry::find(name);
      if (!t || !t->create) {
        problem(file, o, "", "", "unknown component " + inQuotes(name));
        continue;
      }
      std::unique_ptr<Component> made = t->create();
      made->setExecutionOrder(t->defaultOrder);
      Component* c = o->addComponent(std::move(made));
      for (auto& [k, x] : entry.items()) {
        if (k == "type") continue;
        if (k == "enabled" || k == "order") {
          setSwitch(c, *t, k, x, file, o);
        } else {
          setField(c, *t, k, x, file, o, scope);
        }
      }
    }
  }

  void setField(Component* c, const ComponentType& t, const std::string& key, const Json& v,
                const std::string& file, Object* o, Object* scope) {
    std::string label = t.name + "." + key;
    const FieldInfo* f = t.field(key);
    if (!f) {
      problem(file, o, "", label, "unknown field");
      return;
    }
    // A later value for the same field makes references read earlier stale.
    ++generation_[{c, key}];
    ctx_ = {file, o, label, c, key, scope};
    std::string err;
    bool ok = false;
    try {
      ok = f->set(*c, v, *this, err);
    } catch (const Json::exception& ex) {
      err = parseMessage(ex.what());
    }
    if (!ok) problem(file, o, "", label, err.empty() ? "bad value" : err);
  }

  Object* findPath(const std::string& path, Object* scope) const {
    if (path[0] == '#') return findTag(path.substr(1));
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '/')) parts.push_back(part);
    bool relative = !parts.empty() && (parts[0] == "." || parts[0] == "..");
    if (relative) return walk(scope, parts, 0);
    // Only objects of this build: a survivor of an earlier load is not part
    // of the scene file.
    size_t first = 0;
    while (first < parts.size() && parts[first].empty()) ++first;
    if (first == parts.size()) return nullptr;
    for (Object* r : roots_) {
      if (r->name() != parts[first]) continue;
      if (Object* o = walk(r, parts, first + 1)) return o;
    }
    return nullptr;
  }

  static Object* walk(Object* cur, const std::vector<std::string>& parts, size_t from) {
    for (size_t i = from; i < parts.size() && cur; ++i) {
      const std::string& p = parts[i];
      if (p.empty() || p == ".") continue;
      if (p == "..") {
        cur = cur->parent();
        continue;
      }
      Object* next = nullptr;
      for (auto& ch : cur->children()) {
        if (ch->name() == p) {
          next = ch.get();
          break;
        }
      }
      cur = next;
    }
    return cur;
  }

  static Object* findTagIn(Object* o, const std::string& tag) {
    if (o->tag() == tag) return o;
    for (auto& ch : o->children()) {
      if (Object* f = findTagIn(ch.get(), tag)) return f;
    }
    return nullptr;
  }

  Object* findTag(const std::string& tag) const {
    for (Object* r : roots_) {
      if (Object* f = findTagIn(r, tag)) return f;
    }
    return nullptr;
  }

  struct Context {
    std::string file;
    Object* object = nullptr;
    std::string label;
    Component* component = nullptr;
    std::string fieldName;
    Object* scope = nullptr;
  };

  Scene& scene_;
  Assets& assets_;
  const std::map<std::string, SceneFile::Source>& templates_;
  const std::map<std::string, SceneFile::Source>& materials_;
  std::vector<Problem> problems_;
  std::vector<Deferred> deferred_;
  std::map<std::pair<Component*, std::string>, uint64_t> generation_;
  std::vector<Object*> roots_;
  std::vector<Object*> survivors_;
  Context ctx_;
};

}  // namespace

bool SceneFile::load(const std::string& path) {
  std::string text, err;
  if (!readAll(path, text, err)) {
    loadText(path, "{}");
    loadErrors_.push_back(path + ": cannot read the scene file: " + err);
    return false;
  }
  return loadText(path, text);
}

bool SceneFile::loadText(const std::string& path, const std::string& text) {
  path_ = path;
  documents_.clear();
  objects_.clear();
  templates_.clear();
  materials_.clear();
  loadErrors_.clear();
  std::vector<std::string> included;
  readFile(path, text, included);
  return loadErrors_.empty();
}

bool SceneFile::readFile(const std::string& path, const std::string& text,
                         std::vector<std::string>& included) {
  std::error_code ec;
  included.push_back(fs::weakly_canonical(path, ec).string());
  auto doc = std::make_unique<Json>();
  try {
    *doc = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const Json::parse_error& e) {
    loadErrors_.push_back(path + ": " + parseMessage(e.what()));
    return false;
  }
  const Json& d = *doc;
  documents_.push_back(std::move(doc));
  if (!d.is_object()) {
    loadErrors_.push_back(path + ": the file must hold one JSON object");
    return false;
  }
  for (auto& [k, v] : d.items()) {
    if (k != "include" && k != "materials" && k != "templates" && k != "objects") {
      loadErrors_.push_back(path + ": unknown key " + inQuotes(k) +
                            " (expected include, materials, templates or objects)");
    }
  }
  if (d.contains("include")) {
    const Json& inc = d["include"];
    if (!inc.is_array()) loadErrors_.push_back(path + ": include: expected a list of file paths");
    for (const Json& item : inc.is_array() ? inc : Json::array()) {
      if (!item.is_string()) {
        loadErrors_.push_back(path + ": include: expected a file path, found " +
                              jsonTypeName(item));
        continue;
      }
      std::string other =
          (fs::path(path).parent_path() / item.get<std::string>()).lexically_normal().string();
      // A part the content build writes lives in the built content, not
      // beside the including file.
      if (!fs::exists(other, ec)) {
        std::string found = Assets(Assets::defaultRoots()).resolve(item.get<std::string>());
        if (!found.empty()) other = found;
      }
      std::string canon = fs::weakly_canonical(other, ec).string();
      // A file included twice, or by itself, is read once.
      if (std::find(included.begin(), included.end(), canon) != included.end()) continue;
      std::string body, err;
      if (!readAll(other, body, err)) {
        loadErrors_.push_back(path + ": include " + inQuotes(item.get<std::string>()) +
                              ": cannot read " + other + ": " + err);
        continue;
      }
      readFile(other, body, included);
    }
  }
  auto named = [&](const char* key, std::map<std::string, Source>& into) {
    if (!d.contains(key)) return;
    const Json& m = d[key];
    if (!m.is_object()) {
      loadErrors_.push_back(path + ": " + key + ": expected {name: definition}");
      return;
    }
    for (auto& [name, def] : m.items()) {
      auto [it, fresh] = into.emplace(name, Source{&def, path});
      if (!fresh) {
        loadErrors_.push_back(path + ": " + key + ": " + inQuotes(name) +
                              " is already defined in " + it->second.file);
      }
    }
  };
  named("materials", materials_);
  named("templates", templates_);
  if (d.contains("objects")) {
    const Json& objs = d["objects"];
    if (!objs.is_array()) {
      loadErrors_.push_back(path + ": objects: expected a list of objects");
    } else {
      for (const Json& o : objs) objects_.push_back({&o, path});
    }
  }
  return true;
}

bool SceneFile::build(Scene& scene, Assets& assets, std::vector<std::string>& errors) const {
  if (!loadErrors_.empty()) {
    errors.insert(errors.end(), loadErrors_.begin(), loadErrors_.end());
    return false;
  }
  scene.setAssets(&assets);
  Builder b(scene, assets, templates_, materials_);
  b.buildMaterials();
  for (auto& src : objects_) b.buildTop(src);
  b.resolveRefs();
  if (b.failed()) {
    b.report(errors);
    // Nothing of a broken scene runs: no callback has run yet, and the
    // objects go at the end of the frame.
    for (Object* o : b.roots()) o->destroy();
    return false;
  }
  b.applySurvivors();
  return true;
}

SceneBuilder makeSceneBuilder(std::shared_ptr<const SceneFile> file, Assets& assets) {
  return [file, &assets](Scene& scene) {
    assets.beginSceneBuild();
    std::vector<std::string> errors;
    bool ok = file->build(scene, assets, errors);
    for (auto& e : errors) logError(e);
    return ok;
  };
}

}  // namespace pindora
