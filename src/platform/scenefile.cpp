/*
 * Turns JSON scene text into live objects in two stages. Loading reads a file and its includes
 * under size and nesting limits, parses them strictly and records pointers to the material,
 * template and object definitions, each with the file it came from. Building then registers the
 * materials, creates the object trees and component fields, and only after that resolves
 * references and runs component checks, since both need the finished tree. The recorded
 * definitions point into the parsed documents, so those documents have to live as long as anything
 * may still build from them. Problems are collected rather than stopping at the first, and if
 * there are any they are reported and the objects built are destroyed.
 */
#include "platform/scenefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Larger than any scene the content build writes by far; a bound so that a
// wrong path (a device, a huge file) fails at once instead of eating memory.
constexpr off_t kMaxSceneBytes = 64 << 20;
// Deeper than any scene needs; a bound so that nesting never overflows the
// stack (JSON values and objects built from templates alike).
constexpr size_t kMaxJsonDepth = 256;
// Counts nested buildObject calls, not generations in the scene: an entry with a "template" uses
// two levels, one for the entry and one for the definition built inside it. A chain of instances
// nested through their templates thus reaches the limit after about 50.
constexpr int kMaxObjectDepth = 100;

// Only a regular file is read: a FIFO would block and a device never ends.
bool readAll(const std::string& path, std::string& out, std::string& error) {
  // O_NONBLOCK lets the open itself return on a FIFO that has no writer, so that the type check
  // below gets the chance to refuse it.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    error = "it is a folder, not a file";
    ok = false;
  } else if (!S_ISREG(st.st_mode)) {
    error = "it is not a regular file";
    ok = false;
  } else if (st.st_size > kMaxSceneBytes) {
    error =
        "it is larger than the " + std::to_string(kMaxSceneBytes >> 20) + " MB a scene file may be";
    ok = false;
  }
  out.clear();
  // The size is just a hint for the allocation; the loop below reads until the end of the file, so
  // a file that changes meanwhile is still bounded by the loop's own check.
  if (ok) out.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  while (ok) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal can interrupt the read before any byte arrives; that is no failure, so the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (out.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxSceneBytes)) {
      // Checked before the append, so the text held never exceeds the limit even when the size
      // seen by fstat is out of date.
      error = "it grew beyond the size a scene file may be while being read";
      ok = false;
    } else {
      out.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  // On failure the text may hold the part read so far, so callers must go by the result.
  return ok;
}

std::string parseMessage(const char* what) {
  // "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
  std::string m = what;
  size_t close = m.find("] ");
  return close == std::string::npos ? m : m.substr(close + 2);
}

// Builds the document like the library's own parser and also refuses what it
// lets through: a key given twice in one object (the later value would win
// unseen) and nesting deep enough to overflow the stack later.
class StrictSax {
 public:
  // The DOM parser writes straight into root, which must therefore outlive this object. Passing
  // false stops it from throwing on parse errors, which are handled by parse_error() here.
  explicit StrictSax(Json& root) : dom_(root, false) {}

  // Each scalar event goes through value() first, so that the index of the current array item is
  // right before anything can fail.
  bool null() { return value() && dom_.null(); }
  bool boolean(bool b) { return value() && dom_.boolean(b); }
  bool number_integer(Json::number_integer_t v) { return value() && dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const std::string& s) {
    return value() && dom_.number_float(v, s);
  }
  bool string(std::string& v) { return value() && dom_.string(v); }
  bool binary(Json::binary_t& v) { return value() && dom_.binary(v); }
  // The depth check comes before the DOM parser sees the container. A false result from any of
  // these events makes the library stop parsing.
  bool start_object(std::size_t n) { return open(true) && dom_.start_object(n); }
  bool key(std::string& k) {
    Frame& f = frames_.back();
    // The path leaves out the innermost frame, whose key is still that of the previous member. A
    // second "name" in the first entry of "objects" gives "duplicate key 'name' in objects[0]".
    if (!f.keys.insert(k).second) {
      return fail("duplicate key " + quoted(k) + where(frames_.size() - 1));
    }
    // Kept so that where() can name this member while its value, or anything nested in it, is
    // being read.
    f.key = k;
    return dom_.key(k);
  }
  bool end_object() {
    frames_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return open(false) && dom_.start_array(n); }
  bool end_array() {
    frames_.pop_back();
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string&, const Json::exception& ex) {
    std::string m = parseMessage(ex.what());
    // The library names the place of syntax errors itself, not of others.
    if (m.find(" at line ") == std::string::npos) m += " at byte " + std::to_string(position);
    return fail(m);
  }

  const std::string& error() const { return error_; }

 private:
  // One open object or array. Objects use keys and key, arrays use next; the frames from first to
  // last spell the path to the current value.
  struct Frame {
    bool object;
    std::set<std::string> keys;
    std::string key;
    size_t next = 0;  // for arrays: index of the next item
  };

  static std::string quoted(const std::string& s) { return "'" + s + "'"; }

  // Where the value in frames [0, upto) sits, such as " in objects[2].components[0]".
  std::string where(size_t upto) const {
    std::string path;
    for (size_t i = 0; i < upto; ++i) {
      const Frame& f = frames_[i];
      if (f.object) {
        path += (path.empty() ? "" : ".") + f.key;
      } else {
        // value() has already counted the current item, so the first item has next == 1 and shows
        // as [0].
        path += "[" + std::to_string(f.next - 1) + "]";
      }
    }
    return path.empty() ? " at the top level" : " in " + path;
  }

  // Members of an object are named by their key, so only array frames count. The root value has no
  // frame around it and counts nowhere.
  bool value() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().next;
    return true;
  }
  bool open(bool object) {
    // Must come before the push: the container is itself an item of the array around it, and
    // afterwards the count would go to the new frame.
    value();
    // 256 open containers are accepted and the 257th is refused.
    if (frames_.size() >= kMaxJsonDepth) {
      return fail("values are nested deeper than " + std::to_string(kMaxJsonDepth) + " levels" +
                  where(frames_.size()));
    }
    frames_.push_back({object, {}, {}, 0});
    return true;
  }
  bool fail(std::string m) {
    // The first message is the one kept, since it is the closest to the cause.
    if (error_.empty()) error_ = std::move(m);
    return false;
  }

  // Comes from the library's internal detail namespace, so an update of the library may ask for
  // changes here.
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::vector<Frame> frames_;
  std::string error_;
};

bool parseStrict(const std::string& text, Json& out, std::string& error) {
  StrictSax sax(out);
  bool ok = false;
  try {
    // The true before the comment flag is strict mode: anything but white space or comments after
    // the root value is an error.
    ok = Json::sax_parse(text, &sax, Json::input_format_t::json, true, /*ignore_comments=*/true);
  } catch (const Json::exception& e) {
    error = parseMessage(e.what());
    return false;
  }
  if (!ok) {
    error = sax.error().empty() ? "cannot parse the file" : sax.error();
    // A refused text leaves a half-built value behind; it is replaced by null so that it can't
    // pass for a document.
    out = Json();
  }
  return ok;
}

std::string inQuotes(const std::string& s) {
  return "'" + s + "'";
}

// One problem, formatted once the build is over so that object paths show
// the final names (an instance is renamed after its template is built).
struct Problem {
  std::string file;
  // Read again in report(), so the object must still exist then. build() reports before it
  // destroys anything for that reason.
  Object* object = nullptr;
  std::string extraPath;  // appended to the object's path
  // What the message is about, such as a key or "Type.field"; left empty when the message says
  // enough by itself.
  std::string field;
  std::string message;
  // A problem in a template's own definition is the same in every instance:
  // it names the template, so that it is reported once.
  std::string templateName;
  Object* templateRoot = nullptr;
};

// The template whose definition is being built, and the root of the instance.
struct TemplateScope {
  // Empty outside of any template.
  std::string name;
  // Null until the definition's object has been created.
  Object* root = nullptr;
};

// A reference read while the tree is still growing. It may name an object that is built later, so
// the lookup waits for resolveRefs(), and everything the lookup or its error message needs is
// copied here.
struct Deferred {
  std::string file;
  Object* object;
  std::string label;
  Component* component;
  std::string fieldName;
  // The field's count in generation_ when this reference was read; a higher count later means that
  // another value has replaced it.
  uint64_t generation;
  std::string path;
  std::string componentName;
  // Where paths starting with "." or ".." begin.
  Object* scope;
  // Hands the found object to the field. It returns false with a text when the object won't do.
  std::function<bool(Object*, std::string&)> resolve;
  TemplateScope inTemplate;
  // Only changes the wording of the error; a reference that was given but can't be resolved is a
  // problem either way.
  bool required;
};

// A component made by this build, for the checks once references are resolved.
struct Made {
  Component* component;
  const ComponentType* type;
  std::string file;
  Object* object;
  TemplateScope inTemplate;
};

// The calls have an order: buildMaterials(), buildTop() for each object, resolveRefs(),
// checkComponents(), then either report() or applySurvivors(). It is also the FieldLoader given to
// the field setters, which call back into it to turn JSON into textures, materials, references and
// so on.
class Builder : public FieldLoader {
 public:
  Builder(Scene& scene, Assets& assets, const std::map<std::string, SceneFile::Source>& templates,
          const std::map<std::string, SceneFile::Source>& materials)
      : scene_(scene), assets_(assets), templates_(templates), materials_(materials) {}

  // Runs before any object is built, because material() looks names up in the assets as the fields
  // are read.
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
    // Names of the templates being expanded, outermost first. It starts empty for each top-level
    // entry, so the same template may be used by many of them.
    std::vector<std::string> stack;
    if (Object* o = buildObject(*src.json, src.file, nullptr, nullptr, nullptr, stack)) {
      roots_.push_back(o);
    }
  }

  void resolveRefs() {
    for (auto& d : deferred_) {
      // Example: a template sets a field to a reference (count 1) and the instance overrides it
      // (count 2). Both are queued, but the first has 1 against the current 2 and is skipped, so a
      // bad path that was overridden causes no error.
      auto it = generation_.find({d.component, d.fieldName});
      if (it == generation_.end() || it->second != d.generation) continue;  // overridden later
      // Put back as it was when the reference was read, so that problem() blames the template if
      // the reference stands in its definition.
      templateScope_ = d.inTemplate;
      const std::string lead = d.required ? "required reference is not set: " : "";
      auto refused = [&](const std::string& why) {
        problem(d.file, d.object, "", d.label, lead + why);
        // Tells checkComponents() that this field has been reported, so that it isn't reported
        // again as not set.
        unresolved_.insert({d.component, d.fieldName});
        // problem() marks the component by way of ctx_, which is empty by now, so it has to be
        // marked here.
        failedFields_.insert(d.component);
      };
      Object* target = findPath(d.path, d.scope);
      if (!target) {
        // The starting object is named only outside templates. Inside one it would differ from
        // instance to instance, and report() could no longer fold the equal lines into one.
        std::string where = d.path[0] == '.' && d.scope && d.inTemplate.name.empty()
                                ? " under " + inQuotes(d.scope->path())
                                : "";
        refused("no object at " + inQuotes(d.path) + where);
        continue;
      }
      if (!d.componentName.empty() && !target->getByTypeName(d.componentName)) {
        refused("object " + inQuotes(target->path()) + " has no " + d.componentName + " component");
        continue;
      }
      std::string err;
      if (!d.resolve(target, err)) refused(err);
    }
    deferred_.clear();
    templateScope_ = {};
  }

  // What every component made here declares it cannot work without.
  void checkComponents() {
    // Tags are gathered from the whole scene, including roots that were there before this build,
    // unlike "#tag" references, which search this build's objects alone.
    std::set<std::string> tags;
    for (auto& r : scene_.roots()) collectTags(*r, tags);
    for (auto& m : made_) {
      if (m.component->destroyed()) continue;
      templateScope_ = m.inTemplate;
      const ComponentType& t = *m.type;
      for (auto& f : t.fields) {
        // A field without an isSet function can't be tested and is passed over.
        if (!f.required || !f.isSet || f.isSet(*m.component)) continue;
        // A reference that failed to resolve is reported where it failed.
        if (unresolved_.count({m.component, f.name})) continue;
        problem(m.file, m.object, "", t.name + "." + f.name,
                f.isReference ? "required reference is not set" : "required value is not set");
      }
      if (t.single) {
        if (Object* other = firstOther(m)) {
          problem(
              m.file, m.object, "", t.name,
              "a scene holds one " + t.name + " and " + inQuotes(other->path()) + " has another");
        }
      }
      for (auto& tag : t.requiredTags) {
        if (!tags.count(tag)) {
          problem(m.file, m.object, "", t.name,
                  "needs an object tagged " + quotedTag(tag) + " and the scene has none");
        }
      }
      if (failedFields_.count(m.component)) continue;  // checks would repeat the same fault
      std::vector<std::string> found;
      // Each check adds its own messages to the list; adding none means that it passed.
      for (auto& check : t.checks) check(*m.component, found);
      for (auto& message : found) problem(m.file, m.object, "", t.name, message);
    }
    templateScope_ = {};
  }

  void applySurvivors() {
    // Last: lifting a child to the root changes the paths references use.
    for (Object* o : survivors_) o->dontDestroyOnLoad();
  }

  bool failed() const { return !problems_.empty(); }
  const std::vector<Object*>& roots() const { return roots_; }

  // Paths are taken from the objects only now, so they show the final names. Equal lines are
  // written once, in the order in which the problems were first met.
  void report(std::vector<std::string>& out) const {
    std::set<std::string> seen;
    for (auto& p : problems_) {
      std::string line = p.file + ": ";
      if (p.object || !p.extraPath.empty()) {
        std::string path = p.object ? p.object->path() : "";
        if (p.templateRoot && p.object) {
          std::string root = p.templateRoot->path();
          // Rewrites a path inside an instance as one inside the template. With the root at "A/B"
          // and the object at "A/B/C", the rest is "/C" and the line says "template 'T'/C". An
          // object that isn't under the root gets "?" and keeps its full path.
          std::string rel = path.size() > root.size() && path.compare(0, root.size(), root) == 0
                                ? path.substr(root.size())
                                : (path == root ? "" : "?");
          if (rel != "?") path = "template " + inQuotes(p.templateName) + rel;
        }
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
    // The text in what completes the sentence "expected ..., found ...".
    if (v.is_string()) return true;
    error = std::string("expected ") + what + ", found " + jsonTypeName(v);
    return false;
  }

  TexturePtr texture(const Json& v, std::string& error) override {
    return isPath(v, "a texture path", error) ? assets_.texture(v.get<std::string>(), &error)
                                              : nullptr;
  }

  SpritePtr sprite(const Json& v, std::string& error) override {
    // The short form, a bare path, takes the sprite as makeSprite() returns it, at 100 pixels per
    // unit; the object form can change both the scale and the rectangle.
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
      float ppu = 0;
      std::string err;
      // Written as !(ppu > 0) rather than ppu <= 0 so that NaN is refused too.
      if (!readFloat(v["ppu"], ppu, err) || !(ppu > 0)) {
        error = "sprite ppu must be a number above 0";
        return nullptr;
      }
      s->pixelsPerUnit = ppu;
    }
    if (v.contains("rect")) {
      const Json& r = v["rect"];
      bool ints = r.is_array() && r.size() == 4;
      int64_t n[4] = {};
      for (size_t i = 0; ints && i < 4; ++i) {
        std::string err;
        // The loop ends at the first entry that isn't a whole number, and the single message below
        // covers every way the list can be wrong.
        ints = readInteger(r[i], n[i], err);
      }
      if (!ints) {
        error = "sprite rect must be [x, y, width, height] in whole pixels";
        return nullptr;
      }
      // In 64 bits: a corner far outside must not wrap round into the texture.
      if (n[0] < 0 || n[1] < 0 || n[2] <= 0 || n[3] <= 0 || n[0] + n[2] > t->width() ||
          n[1] + n[3] > t->height()) {
        // The far edge may touch the border but not pass it: in a texture 64 wide, x 48 with width
        // 16 ends at 64 and fits, while x 49 ends at 65 and is refused.
        error = "sprite rect lies outside the " + std::to_string(t->width()) + " x " +
                std::to_string(t->height()) + " texture";
        return nullptr;
      }
      s->rect = {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                 static_cast<int>(n[3])};
    }
    return s;
  }

  MaterialPtr material(const Json& v, std::string& error) override {
    // A name gives the material held by the assets under it, shared by all its users. An inline
    // definition makes a new material for this one field.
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

  // Accepts "Player/Gun" or {"ref": "Player/Gun", "component": "Name"}. It is meant to be called
  // from a field setter run by setField(), because it takes the component, field and scope from
  // ctx_. True means that the form is right; whether the object exists is settled in
  // resolveRefs().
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
    // "#" alone would be a tag lookup without a tag. Refusing the empty path also lets findPath()
    // and resolveRefs() look at the first character without a check.
    if (path.empty() || path == "#") {
      error = "empty reference";
      return false;
    }
    const FieldInfo* f = ctx_.type ? ctx_.type->field(ctx_.fieldName) : nullptr;
    deferred_.push_back({ctx_.file, ctx_.object, ctx_.label, ctx_.component, ctx_.fieldName,
                         generation_[{ctx_.component, ctx_.fieldName}], path, component, ctx_.scope,
                         std::move(resolve), templateScope_, f && f->required});
    return true;
  }

 private:
  // Plain is an ordinary entry, where "name" was used at creation and component overrides are not
  // accepted. Instance is the entry that uses a template and may hold "template" and "set".
  // Override is one value inside "set", which takes neither of the two as a special key.
  enum class Mode { Plain, Instance, Override };

  void problem(const std::string& file, Object* o, const std::string& extra,
               const std::string& field, const std::string& message) {
    // The template scope is stored along with the problem because it will have changed by the time
    // report() runs.
    problems_.push_back({file, o, extra, field, message, templateScope_.name, templateScope_.root});
    // ctx_ has a component only while setField() runs, so this marks components whose field value
    // was refused and not, for instance, a bad "order".
    if (ctx_.component && !field.empty()) failedFields_.insert(ctx_.component);
  }

  // The object with the scene's first live component of m's type, when that
  // is not m's own: each later one is reported against the first.
  Object* firstOther(const Made& m) const {
    const Component* first = nullptr;
    for (auto& r : scene_.roots()) {
      // Roots in scene order, then depth first with an object's own components before its
      // children. With three live components of a type, the first gets no message and the other
      // two each name it.
      if ((first = firstOfType(*r, m.type->name))) break;
    }
    return first && first != m.component ? &first->object() : nullptr;
  }
  static const Component* firstOfType(const Object& o, const std::string& name) {
    // A destroyed object hides everything below it as well, as in collectTags().
    if (o.destroyed()) return nullptr;
    for (auto& c : o.components()) {
      if (!c->destroyed() && c->typeName() == name) return c.get();
    }
    for (auto& ch : o.children()) {
      if (const Component* f = firstOfType(*ch, name)) return f;
    }
    return nullptr;
  }

  static std::string quotedTag(const std::string& tag) { return "\"" + tag + "\""; }

  static void collectTags(const Object& o, std::set<std::string>& tags) {
    if (o.destroyed()) return;
    tags.insert(o.tag());
    for (auto& ch : o.children()) collectTags(*ch, tags);
  }

  MaterialPtr makeMaterial(const Json& v, std::string& error) {
    if (!v.is_object()) {
      error = "expected a material name or {\"shader\", \"colour\", \"textures\"}, found " +
              jsonTypeName(v);
      return nullptr;
    }
    // Filled in step by step and handed out only at the end, so any error below simply drops it.
    auto m = std::make_shared<Material>();
    for (auto& [k, x] : v.items()) {
      if (k == "shader") {
        // The comma expression sets the error and then yields null as the result, here and in the
        // similar lines below.
        if (!x.is_string()) return (error = "material shader must be a text"), nullptr;
        m->shader = x.get<std::string>();
      } else if (k == "colour") {
        if (!readColour(x, m->colour, error)) return nullptr;
      } else if (k == "textures" && x.is_object()) {
        for (auto& [slot, path] : x.items()) {
          TexturePtr t = texture(path, error);
          // The right side still holds the message from texture(), so the slot name is put in
          // front of the actual cause.
          if (!t) return (error = "texture slot " + slot + ": " + error), nullptr;
          m->textures[slot] = t;
        }
      } else if (k == "floats" && x.is_object()) {
        for (auto& [name, f] : x.items()) {
          float x = 0;
          std::string err;
          if (!readFloat(f, x, err))
            return (error = "material float " + name + ": " + err), nullptr;
          m->floats[name] = x;
        }
      } else {
        error = "unknown material key " + inQuotes(k);
        return nullptr;
      }
    }
    return m;
  }

  // Creates one object with everything below it, or reports a problem and returns null. scope is
  // where its relative references start, null meaning the new object itself; defaultName is the
  // name to use when the entry gives none.
  Object* buildObject(const Json& e, const std::string& file, Object* parent, Object* scope,
                      const std::string* defaultName, std::vector<std::string>& stack) {
    if (!e.is_object()) {
      problem(file, parent, "", "",
              "an object entry must be a JSON object, found " + jsonTypeName(e));
      return nullptr;
    }
    if (depth_ >= kMaxObjectDepth) {
      problem(file, parent, "", "",
              "objects are nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
      return nullptr;
    }
    // Counts up now and down again on every way out of the function, so that the early returns
    // below can't leave the depth too high.
    struct Deeper {
      int& d;
      explicit Deeper(int& x) : d(x) { ++d; }
      ~Deeper() { --d; }
    } deeper(depth_);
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
    // Set before applyKeys(), so that problems in this object's keys and its children can already
    // be shown relative to the template. Objects made later in the same scope find the root set
    // and leave it alone.
    if (!templateScope_.name.empty() && !templateScope_.root) templateScope_.root = o;
    // Children are handed this same scope, so "./" anywhere below a top-level object starts at
    // that object and not at the one holding the component.
    applyKeys(o, e, file, scope ? scope : o, Mode::Plain, stack);
    return o;
  }

  Object* buildInstance(const Json& e, const std::string& file, Object* parent, Object* scope,
                        std::vector<std::string>& stack) {
    // No object exists yet when the first checks fail, so the entry is shown in messages by its
    // name, or by "?" if it has none.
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
    // If A contains B and B contains A, the stack is [A, B] when A comes up again, and it is
    // refused. Using a template twice side by side is fine, as its name is popped after each use.
    if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
      problem(file, parent, shown, "template", "template " + inQuotes(name) + " contains itself");
      return nullptr;
    }
    stack.push_back(name);
    // The template's own "./" references are relative to this instance.
    TemplateScope outer = templateScope_;
    templateScope_ = {name, nullptr};
    // The null scope makes the instance its own starting point, and the template's name serves
    // when the definition doesn't give one. The definition's file is passed on so that problems in
    // it point there.
    Object* o = buildObject(*it->second.json, it->second.file, parent, nullptr, &name, stack);
    // Put back before the entry's own keys are applied: mistakes in those belong to whoever wrote
    // the entry, not to the template.
    templateScope_ = outer;
    stack.pop_back();
    if (!o) return nullptr;
    // References written in the entry start from the object tree that holds the entry. A top-level
    // instance has none around it and uses itself.
    Object* entryScope = scope ? scope : o;
    // The entry's own keys come first and "set" after them, so "set" can also reach children that
    // the entry adds, and its values win where both give the same one.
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
        // "./Gun" and "Gun" mean the same child, while ".", "./" and the empty path mean the
        // instance itself.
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
    // Three floats are written starting at x, which relies on Vec3 holding x, y and z side by side
    // in that order.
    if (readFloats(v, &out.x, 3, err)) return true;
    problem(file, o, "", key, err);
    return false;
  }

  void applyKeys(Object* o, const Json& e, const std::string& file, Object* scope, Mode mode,
                 std::vector<std::string>& stack) {
    // Keys are applied in this order whatever the file says, since the JSON object hands them out
    // sorted by name. Components are thus in place before the children are built, and keys not in
    // this list are handled last, so an override can reach a component that the same entry has
    // just added.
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
          // In Plain mode buildObject() has already created the object under this name; an
          // instance or an override gets its new name here.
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
          // Only noted for now and carried out by applySurvivors() once the whole build has
          // succeeded.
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
        // No default name is passed, so a child has to bring its own "name" or a "template".
        for (auto& child : v) buildObject(child, file, o, scope, nullptr, stack);
      }
    }
    for (auto& [k, v] : e.items()) {
      if (std::find(std::begin(kOrder), std::end(kOrder), k) != std::end(kOrder)) continue;
      if (mode == Mode::Instance && (k == "template" || k == "set")) continue;
      // Plain entries list their components under "components", so any key left over there is
      // unknown. In the other modes it may be the type name of a component to override.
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
    // Overrides change a component that is already there and never add one; the object's lookup by
    // type name picks which.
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

  // "enabled" and "order" belong to the component itself and are not among its registered fields.
  // They therefore don't pass through setField() and have no generation count.
  void setSwitch(Component* c, const ComponentType& t, const std::string& k, const Json& x,
                 const std::string& file, Object* o) {
    if (k == "enabled") {
      if (x.is_boolean()) {
        c->setEnabled(x.get<bool>());
      } else {
        problem(file, o, "", t.name + ".enabled", "expected a boolean, found " + jsonTypeName(x));
      }
    } else {
      int order = 0;
      std::string err;
      if (readInteger(x, order, err)) {
        c->setExecutionOrder(order);
      } else {
        problem(file, o, "", t.name + ".order", err);
      }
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
      // A type that is registered without a create function can't be made from a scene file and
      // gets the same message as an unknown one.
      if (!t || !t->create) {
        problem(file, o, "", "", "unknown component " + inQuotes(name));
        continue;
      }
      std::unique_ptr<Component> made = t->create();
      // Set before the entry's keys are read, so that an "order" in the entry replaces it.
      made->setExecutionOrder(t->defaultOrder);
      // The object owns the component from here on. The plain pointer goes on serving as the key
      // in generation_, unresolved_ and failedFields_.
      Component* c = o->addComponent(std::move(made));
      made_.push_back({c, t, file, o, templateScope_});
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

  // Gives one value to one field through the setter registered for it. References end up in
  // deferRef() and count as accepted here, even if resolveRefs() refuses them later.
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
    // Valid just for the call of the setter below: deferRef() and problem() read it to learn which
    // component and field they are working for.
    ctx_ = {file, o, label, c, key, scope, &t};
    std::string err;
    bool ok = false;
    try {
      // The setter may read the JSON with the library's own conversions, which throw on a wrong
      // type. The exception becomes an ordinary problem, so that the rest of the scene is still
      // examined.
      ok = f->set(*c, v, *this, err);
    } catch (const Json::exception& ex) {
      err = parseMessage(ex.what());
    }
    if (ok) {
      // A good value makes up for a bad one read earlier for the same field, which was reported at
      // the time.
      unresolved_.erase({c, key});
    } else {
      // Keeps checkComponents() from reporting a required field as not set when its value was
      // refused here.
      unresolved_.insert({c, key});
      problem(file, o, "", label, err.empty() ? "bad value" : err);
    }
    // Must come after problem(), which uses the component in it to mark the failed field.
    ctx_ = {};
  }

  // Three forms: "#tag" searches by tag, a path starting with "." or ".." walks from scope, and
  // any other starts at a root's name. For "Player/Gun" the first part picks a root called Player
  // and walk() then looks for its child Gun. Leading slashes are skipped, so "/Player/Gun" gives
  // the same result.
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
    // The path was nothing but slashes and names no object.
    if (first == parts.size()) return nullptr;
    for (Object* r : roots_) {
      if (r->name() != parts[first]) continue;
      // Roots may share a name, so a walk that fails goes on to the next root that matches.
      if (Object* o = walk(r, parts, first + 1)) return o;
    }
    return nullptr;
  }

  // Follows the parts from index from on, and returns null as soon as one can't be found or cur is
  // null at the start. Empty parts and "." stay in place, so "A//B" equals "A/B".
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
        // The first child of that name is taken for good: if the rest of the path fails under it,
        // a later one with the same name is not tried.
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
    // The object itself comes before its children, so when a tag is used several times the first
    // in depth-first order is found.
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

  // What setField() is working on, for the functions that a field setter calls back and that are
  // not told by their parameters.
  struct Context {
    std::string file;
    Object* object = nullptr;
    std::string label;
    Component* component = nullptr;
    std::string fieldName;
    Object* scope = nullptr;
    const ComponentType* type = nullptr;
  };

  Scene& scene_;
  Assets& assets_;
  // These two are references to the SceneFile's own maps, so the file must not be loaded again
  // while a Builder is in use.
  const std::map<std::string, SceneFile::Source>& templates_;
  const std::map<std::string, SceneFile::Source>& materials_;
  std::vector<Problem> problems_;
  std::vector<Deferred> deferred_;
  // Counts how many values each field of a component has been given; see Deferred for its use.
  std::map<std::pair<Component*, std::string>, uint64_t> generation_;
  std::vector<Object*> roots_;
  std::vector<Object*> survivors_;
  std::vector<Made> made_;
  // Fields whose last value was refused, and components with any such field.
  std::set<std::pair<Component*, std::string>> unresolved_;
  std::set<Component*> failedFields_;
  TemplateScope templateScope_;
  int depth_ = 0;
  Context ctx_;
};

}  // namespace

bool SceneFile::load(const std::string& path) {
  std::string text, err;
  if (!readAll(path, text, err)) {
    // Loading an empty object resets everything left from an earlier load. It has to come before
    // the two lines below, because loadText() clears both the errors and the flag.
    loadText(path, "{}");
    loadErrors_.push_back(path + ": cannot read the scene file: " + err);
    unreadable_ = true;
    return false;
  }
  return loadText(path, text);
}

bool SceneFile::loadText(const std::string& path, const std::string& text) {
  path_ = path;
  // The definitions in the three containers below point into these documents, so they are all
  // emptied together.
  documents_.clear();
  objects_.clear();
  templates_.clear();
  materials_.clear();
  loadErrors_.clear();
  unreadable_ = false;
  // Shared by the whole recursion, so that a file is recognised no matter which file includes it.
  std::vector<std::string> included;
  readFile(path, text, included);
  return loadErrors_.empty();
}

bool SceneFile::readFile(const std::string& path, const std::string& text,
                         std::vector<std::string>& included) {
  std::error_code ec;
  // Stored in canonical form so that two spellings of one path compare equal. It is added before
  // the includes are followed, which is what ends a circle of files including each other.
  included.push_back(fs::weakly_canonical(path, ec).string());
  // Held by pointer so that the document keeps its address while the list grows; the definitions
  // refer to places inside it.
  auto doc = std::make_unique<Json>();
  std::string parseError;
  if (!parseStrict(text, *doc, parseError)) {
    loadErrors_.push_back(path + ": " + parseError);
    unreadable_ = true;
    return false;
  }
  // Still valid after the move below, which hands over the ownership and leaves the document where
  // it is.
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
    // Lets the loop run over nothing when "include" is no list. Both choices are existing values
    // of one type, so the loop refers to them without a copy.
    static const Json kNone = Json::array();
    if (!inc.is_array()) loadErrors_.push_back(path + ": include: expected a list of file paths");
    for (const Json& item : inc.is_array() ? inc : kNone) {
      if (!item.is_string()) {
        loadErrors_.push_back(path + ": include: expected a file path, found " +
                              jsonTypeName(item));
        continue;
      }
      // Relative to the including file: "../parts/b.json" in "levels/a.json" becomes
      // "parts/b.json".
      std::string other =
          (fs::path(path).parent_path() / item.get<std::string>()).lexically_normal().string();
      // A part the content build writes lives in the built content, not
      // beside the including file.
      if (!fs::exists(other, ec)) {
        std::string found = Assets(Assets::defaultRoots()).resolve(item.get<std::string>());
        // If nothing is found there either, the path beside the including file stays and is the
        // one named in the error below.
        if (!found.empty()) other = found;
      }
      std::string canon = fs::weakly_canonical(other, ec).string();
      // A file included twice, or by itself, is read once.
      if (std::find(included.begin(), included.end(), canon) != included.end()) continue;
      std::string body, err;
      if (!readAll(other, body, err)) {
        loadErrors_.push_back(path + ": include " + inQuotes(item.get<std::string>()) +
                              ": cannot read " + other + ": " + err);
        unreadable_ = true;
        continue;
      }
      // The result can be ignored: whatever went wrong has been added to loadErrors_ and, for a
      // file that can't be parsed, to unreadable_.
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
      // The first definition of a name stays. Includes are read before this point, so when both
      // files define a name, the included one is kept and the including file gets the error.
      // Either way the error makes build() fail.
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
      // Objects of included files are already in the list, so they are built before the ones of
      // this file.
      for (const Json& o : objs) objects_.push_back({&o, path});
    }
  }
  return true;
}

bool SceneFile::build(Scene& scene, Assets& assets, std::vector<std::string>& errors) const {
  // Errors from loading come first. If every file could be read and parsed, the build still goes
  // ahead to find further problems, but its result will be false.
  errors.insert(errors.end(), loadErrors_.begin(), loadErrors_.end());
  // With a file missing its objects are missing too: a flood of references
  // into them would hide the one line that matters.
  if (unreadable_) return false;
  scene.setAssets(&assets);
  // The builder lasts for this one call, so nothing it keeps about components or references is
  // carried into the next build.
  Builder b(scene, assets, templates_, materials_);
  b.buildMaterials();
  for (auto& src : objects_) b.buildTop(src);
  b.resolveRefs();
  b.checkComponents();
  if (b.failed() || !loadErrors_.empty()) {
    // Must come before the objects are destroyed, since the lines are made from their paths.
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
  // The returned function shares ownership of the parsed file, so it can be called again later
  // without reading the disk. The assets are held by reference and must outlive it.
  return [file, &assets](Scene& scene) {
    assets.beginSceneBuild();
    std::vector<std::string> errors;
    bool ok = file->build(scene, assets, errors);
    for (auto& e : errors) logError(e);
    return ok;
  };
}

}  // namespace pindora
