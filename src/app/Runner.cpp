#include "app/Runner.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/png.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/texture.h"

namespace pindora {

namespace fs = std::filesystem;

const char* const kRunnerUsage =
    "usage: pindora-sim [--scene FILE] [--store FILE] [--seed N] [--dt SECONDS]\n"
    "                   [--width W --height H] [--script FILE|-] [--autoplay-all]\n"
    "Loads a scene headless and runs a script of commands against it, one a line:\n"
    "  frames N | seconds S | press X Y | move X Y | release\n"
    "  press-pixel PX PY | move-pixel PX PY | tap PATH\n"
    "  call PATH COMPONENT METHOD [INT]\n"
    "  set-int KEY V | set-text KEY TEXT | delete KEY\n"
    "  expect-int KEY V | expect-text KEY TEXT | expect-missing KEY | expect-active PATH 0|1\n"
    "  expect-texture PATH FILE\n"
    "  dump-store FILE | dump-texture PATH FILE | dump-tree FILE | autoplay\n"
    "expect-int and expect-text need the key to hold a value of that kind; a line whose\n"
    "first non-blank character is # is a comment. expect-texture compares the texture\n"
    "that PATH shows, as a PNG would store it, with a PNG file beside the script.\n"
    "autoplay colours the picture in play\n"
    "(tapping play in the menu first) to its end and prints what it took.\n"
    "--autoplay-all plays every level from a fresh store instead of a script and\n"
    "prints one line per level.\n"
    "Exit status: 0 the script ran to its end, 1 an expectation failed,\n"
    "2 bad options, scene or script, 3 the store could not save every write.\n";

namespace {

bool parseInt(const std::string& s, long long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

bool parseFloat(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return true;
}

// Splits on blanks; a token in double quotes may hold blanks.
struct Token {
  std::string text;
  size_t begin;  // offset of the token in the line
};

std::vector<Token> tokenize(const std::string& line) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    Token t{"", i};
    if (line[i] == '"') {
      size_t close = line.find('"', i + 1);
      if (close == std::string::npos) close = line.size();
      t.text = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
        t.text += line[i++];
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The raw text from token i to the end (or up to token end), unquoted when
// it is one quoted token.
std::string restOf(const std::string& line, const std::vector<Token>& t, size_t i,
                   size_t end = std::string::npos) {
  if (i >= t.size()) return "";
  if (end == std::string::npos) end = t.size();
  if (end == i + 1 && line[t[i].begin] == '"') return t[i].text;
  size_t stop = end < t.size() ? t[end].begin : line.size();
  return trim(line.substr(t[i].begin, stop - t[i].begin));
}

float rounded(float v) {
  float r = std::round(v * 10000.0f) / 10000.0f;
  return r == 0.0f ? 0.0f : r;  // no "-0"
}

nlohmann::ordered_json vec(Vec3 v, bool angles = false) {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (int i = 0; i < 3; ++i) {
    float x = rounded(v[i]);
    if (angles && x >= 360.0f) x -= 360.0f;
    a.push_back(x);
  }
  return a;
}

void walkObjects(const Object& o, std::vector<nlohmann::ordered_json>& out) {
  nlohmann::ordered_json comps = nlohmann::ordered_json::array();
  for (auto& c : o.components())
    comps.push_back({{"name", c->typeName()}, {"enabled", c->enabled()}});
  out.push_back({{"path", o.path()},
                 {"tag", o.tag()},
                 {"active", o.activeInHierarchy()},
                 {"activeSelf", o.activeSelf()},
                 {"position", vec(o.position())},
                 {"euler", vec(o.eulerAngles(), true)},
                 {"components", comps}});
  for (auto& ch : o.children()) walkObjects(*ch, out);
}

std::string shown(const std::string& text) {
  std::string s = text.size() > 200 ? text.substr(0, 200) + "..." : text;
  return "\"" + s + "\"";
}

std::string storeValueText(const Store& store, const std::string& key) {
  auto it = store.values().find(key);
  if (it == store.values().end()) return "missing";
  if (auto* i = std::get_if<int32_t>(&it->second)) return "integer " + std::to_string(*i);
  return "text " + shown(std::get<std::string>(it->second));
}

bool writeText(const std::string& file, const std::string& text, std::ostream& out,
               std::string& error) {
  if (file == "-") {
    out << text;
    return true;
  }
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (f) f << text;
  // A full disk shows only when the buffer goes out.
  if (f) f.flush();
  if (f) f.close();
  if (!f) {
    error = "cannot write " + file + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

TexturePtr textureOf(const Object& o) {
  if (auto* s = o.get<SpriteRenderer>(); s && s->sprite) return s->sprite->texture;
  if (auto* r = o.get<Renderer>(); r && r->material && r->material->mainTexture()) {
    return r->material->mainTexture();
  }
  if (auto* i = o.get<UiImage>()) {
    if (i->sprite) return i->sprite->texture;
    if (i->texture) return i->texture;
  }
  return nullptr;
}

}  // namespace

bool parseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& o, std::string& error,
                     bool& help) {
  help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      help = true;
      return true;
    }
    if (a == "--autoplay-all") {
      o.autoplayAll = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = "option " + a + (a.rfind("--", 0) == 0 ? " needs a value" : " is not known");
      return false;
    }
    const std::string& v = args[++i];
    long long n = 0;
    float f = 0;
    if (a == "--scene") {
      o.scene = v;
    } else if (a == "--store") {
      if (v.empty()) return (error = "--store needs a file path, not an empty text"), false;
      o.store = v;
    } else if (a == "--script") {
      o.script = v;
    } else if (a == "--seed") {
      if (!parseInt(v, n) || n < 0)
        return (error = "--seed needs a whole number >= 0, not '" + v + "'"), false;
      o.seed = static_cast<uint64_t>(n);
    } else if (a == "--dt") {
      // Below a millisecond a script's "seconds" would run for ever.
      if (!parseFloat(v, f) || f < 0.001f || f > 1) {
        return (error = "--dt needs seconds from 0.001 to 1, not '" + v + "'"), false;
      }
      o.dt = f;
    } else if (a == "--width" || a == "--height") {
      if (!parseInt(v, n) || n < 1 || n > 16384) {
        return (error = a + " needs pixels from 1 to 16384, not '" + v + "'"), false;
      }
      (a == "--width" ? o.width : o.height) = static_cast<int>(n);
    } else {
      error = "option " + a + " is not known";
      return false;
    }
  }
  if (o.autoplayAll && !o.script.empty()) {
    error = "--autoplay-all plays by itself; leave out --script";
    return false;
  }
  return true;
}

Runner::Runner(RunnerOptions options) : options_(std::move(options)) {}

Runner::~Runner() {
  // The scene first: its components may still hold assets and the store.
  scene_.reset();
  if (store_) store_->commit();
  if (!privateFolder_.empty()) {
    std::error_code ec;
    fs::remove_all(privateFolder_, ec);
  }
}

bool Runner::finish(std::ostream& err) {
  if (!store_) return true;
  store_->commit();
  if (!store_->unsaved()) return true;
  err << options_.program << ": the store " << options_.store
      << " could not save every write; see the lines above\n";
  return false;
}

std::string Runner::defaultScenePath() {
  Assets roots(Assets::defaultRoots());
  return roots.resolve("scene/game.json");
}

bool Runner::start(std::ostream& err) {
  std::string scenePath = options_.scene;
  if (scenePath.empty()) {
    scenePath = defaultScenePath();
    if (scenePath.empty()) {
      err << options_.program
          << ": the game's scene scene/game.json is not in the content folders;"
             " give one with --scene FILE\n";
      return false;
    }
  }
  if (options_.store.empty()) {
    store_ = std::make_unique<MemoryStore>();
    // A store in memory has no folder beside it: files of the run go into a
    // temporary one that goes with it.
    std::string tmpl = (fs::temp_directory_path() / "pindora-run-XXXXXX").string();
    if (mkdtemp(tmpl.data())) privateFolder_ = tmpl;
  } else {
    std::string why;
    if (!lock_.held() && !lock_.acquire(options_.store, why)) {
      err << options_.program << ": " << why << "\n";
      return false;
    }
    store_ = SqliteStore::open(options_.store);
    if (!store_) {
      err << options_.program << ": cannot open the store " << options_.store << "\n";
      return false;
    }
  }
  // Values no play can store; a level beyond the scene's is limited by
  // UniversalLevel, which knows how many there are. Each stays clear of the
  // top so that the next level's index cannot overflow.
  store_->limit("Money", 0, INT32_MAX);
  store_->limit("actualLevel", 0, INT32_MAX - 1);
  store_->limit("MaxLevel", 0, INT32_MAX - 1);
  // Assets are looked up next to the scene file first, then in the content.
  std::vector<std::string> roots = Assets::defaultRoots();
  std::string folder = fs::path(scenePath).parent_path().string();
  roots.insert(roots.begin(), folder.empty() ? "." : folder);
  assets_ = std::make_unique<Assets>(roots);

  file_ = std::make_shared<SceneFile>();
  // A scene that parsed goes on to the build, which reports the problems of
  // its objects along with those of the file.
  if (!file_->load(scenePath) && !file_->parsed()) {
    for (auto& e : file_->errors()) err << e << "\n";
    return false;
  }
  scene_ = std::make_unique<Scene>(*store_);
  scene_->setAssets(assets_.get());
  services_.services.folders.data =
      options_.store.empty() ? privateFolder_ : dataFolderOf(options_.store);
  services_.services.folders.cache = cacheFolder();
  services_.services.folders.pictures = picturesFolder();
  scene_->setServices(&services_.services);
  scene_->setPointerRouter(&router_);
  scene_->setScreenSize(options_.width, options_.height);
  if (options_.seed) scene_->seed(*options_.seed);
  scene_->setBuilder([this](Scene& scene) {
    // Every build hands out fresh textures, so a reload never shows the
    // paint of an earlier play.
    assets_->beginSceneBuild();
    std::vector<std::string> errors;
    bool ok = file_->build(scene, *assets_, errors);
    for (auto& e : errors) {
      if (buildErrors_) {
        *buildErrors_ << e << "\n";
      } else {
        logError(e);
      }
    }
    return ok;
  });
  buildErrors_ = &err;
  bool ok = scene_->loadInitial();
  buildErrors_ = nullptr;
  if (!ok) {
    err << options_.program << ": the scene " << scenePath << " has errors and does not start\n";
  }
  return ok;
}

void Runner::frame() {
  scene_->frame(options_.dt);
}

void Runner::press(Vec2 screen) {
  pointer_ = screen;
  down_ = true;
  scene_->setPointer(pointer_, true);
  frame();
}

void Runner::move(Vec2 screen) {
  pointer_ = screen;
  scene_->setPointer(pointer_, down_);
  frame();
}

void Runner::release() {
  down_ = false;
  scene_->setPointer(pointer_, false);
  frame();
}

bool Runner::pixelToScreen(IVec2 px, Vec2& screen, std::string& error) {
  Object* d = scene_->findWithTag("Drawing");
  if (!d) return (error = "no active object is tagged \"Drawing\""), false;
  auto* sr = d->get<SpriteRenderer>();
  if (!sr || !sr->sprite || !sr->sprite->texture) {
    return (error = "the object tagged \"Drawing\" shows no sprite"), false;
  }
  Camera* cam = scene_->mainCamera();
  if (!cam) return (error = "the scene has no main camera"), false;
  // The inverse of the canvas's pointer-to-pixel mapping: the picture lies
  // in the x-z plane; when turned about y, texture x runs against world z.
  const Sprite& s = *sr->sprite;
  Vec3 p = d->position();
  Vec3 scale = d->localScale();
  float turn = d->eulerAngles().y;
  float a = s.rect.width / s.pixelsPerUnit * scale.x * 0.5f;
  float b = s.rect.height * scale.z / s.pixelsPerUnit * 0.5f;
  float fx = (px.x + 0.5f) / s.texture->width();
  float fy = (px.y + 0.5f) / s.texture->height();
  Vec3 target;
  if (turn == 0.0f || turn == 180.0f) {
    target = Vec3(p.x - a + fx * 2 * a, p.y, p.z - b + fy * 2 * b);
  } else {
    target = Vec3(p.x - b + fy * 2 * b, p.y, p.z + a - fx * 2 * a);
  }
  // The ray meets the collider's surface, which may sit above the object's
  // origin: aim at the target point at the height where the ray hits.
  for (int i = 0; i < 4; ++i) {
    Vec3 sp = cam->worldToScreenPoint(target);
    if (sp.z <= 0) return (error = "the picture is behind the camera"), false;
    screen = Vec2(sp.x, sp.y);
    RaycastHit hit;
    if (!raycast(*scene_, cam->screenPointToRay(screen), hit)) break;
    if (std::fabs(hit.point.y - target.y) < 1e-6f) break;
    target.y = hit.point.y;
  }
  return true;
}

bool Runner::screenPointOf(const std::string& path, Vec2& screen, std::string& error) {
  Object* o = scene_->find(path);
  if (!o) return (error = "no object at '" + path + "'"), false;
  return screenPointOf(*o, screen, error);
}

bool Runner::screenPointOf(const Object& o, Vec2& screen, std::string& error) {
  if (auto* e = o.get<UiElement>()) {
    screen = e->screenRect().centre();
    return true;
  }
  Vec3 world = o.position();
  if (auto* b = o.get<BoxCollider>()) {
    world = o.transformPoint(b->center);
  } else if (auto* sc = o.get<SphereCollider>()) {
    world = o.transformPoint(sc->center);
  } else if (auto* mr = o.get<MeshRenderer>(); mr && mr->mesh && o.get<MeshCollider>()) {
    world = o.transformPoint(mr->mesh->bounds.center);
  }
  Camera* cam = scene_->mainCamera();
  if (!cam) return (error = "the scene has no main camera"), false;
  Vec3 sp = cam->worldToScreenPoint(world);
  if (sp.z <= 0) return (error = "'" + o.path() + "' is behind the camera"), false;
  screen = Vec2(sp.x, sp.y);
  return true;
}

std::string Runner::storeJson() const {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : store_->values()) {
    if (auto* i = std::get_if<int32_t>(&v)) {
      j[k] = *i;
    } else {
      j[k] = std::get<std::string>(v);
    }
  }
  // Texts are bytes; a dump must not fail on one that is not UTF-8.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string Runner::treeJson() const {
  // One object a line, so that two dumps diff line by line.
  std::vector<nlohmann::ordered_json> list;
  for (auto& r : scene_->roots()) walkObjects(*r, list);
  std::string text = "[\n";
  for (size_t i = 0; i < list.size(); ++i) {
    text += "  " + list[i].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
            (i + 1 < list.size() ? ",\n" : "\n");
  }
  return text + "]\n";
}

int Runner::runScript(std::istream& in, const std::string& name, std::ostream& out,
                      std::ostream& err) {
  scriptFolder_ = name == "<stdin>" ? "" : fs::path(name).parent_path().string();
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string where = name + ":" + std::to_string(lineNo);
    if (line.find('\0') != std::string::npos) {
      err << where << ": the line holds a NUL byte; a script is text\n";
      return kBadInput;
    }
    int rc = runLine(line, where, out, err);
    if (rc >= 0) return rc;
  }
  if (in.bad()) {
    err << name << ":" << lineNo + 1 << ": cannot read the script: " << std::strerror(errno)
        << "\n";
    return kBadInput;
  }
  store_->commit();
  return kOk;
}

int Runner::runLine(const std::string& line, const std::string& where, std::ostream& out,
                    std::ostream& err) {
  std::vector<Token> t = tokenize(line);
  if (t.empty() || line[t[0].begin] == '#') return -1;
  const std::string& cmd = t[0].text;
  size_t n = t.size() - 1;  // arguments

  auto bad = [&](const std::string& message) {
    err << where << ": " << cmd << ": " << message << "\n";
    return kBadInput;
  };
  auto failed = [&](const std::string& what, const std::string& expected,
                    const std::string& actual) {
    err << where << ": " << cmd << " " << what << ": expected " << expected << ", found " << actual
        << "\n";
    return kExpectFailed;
  };
  auto needArgs = [&](size_t count, const char* form) {
    if (n == count) return true;
    err << where << ": " << cmd << ": expected " << form << "\n";
    return false;
  };
  auto number = [&](size_t i, float& v) { return parseFloat(t[i].text, v); };
  auto integer = [&](size_t i, long long& v) { return parseInt(t[i].text, v); };
  auto int32 = [&](size_t i, int32_t& v) {
    long long x = 0;
    if (!integer(i, x) || x < INT32_MIN || x > INT32_MAX) return false;
    v = static_cast<int32_t>(x);
    return true;
  };

  if (cmd == "frames") {
    long long count = 0;
    if (!needArgs(1, "frames N")) return kBadInput;
    if (!integer(1, count) || count < 0) return bad("N must be a whole number >= 0");
    for (long long i = 0; i < count; ++i) frame();
  } else if (cmd == "seconds") {
    float s = 0;
    if (!needArgs(1, "seconds S")) return kBadInput;
    if (!number(1, s) || s < 0) return bad("S must be a number of seconds >= 0");
    double until = scene_->time() + s - 1e-9;
    while (scene_->time() < until) {
      double before = scene_->time();
      frame();
      if (scene_->time() <= before) return bad("game time does not advance (time scale is 0)");
    }
  } else if (cmd == "press" || cmd == "move") {
    Vec2 p;
    if (!needArgs(2, (cmd + " X Y").c_str())) return kBadInput;
    if (!number(1, p.x) || !number(2, p.y)) return bad("X and Y must be numbers");
    if (cmd == "press" && down_) return bad("the pointer is already down; release it first");
    cmd == "press" ? press(p) : move(p);
  } else if (cmd == "release") {
    if (!needArgs(0, "release")) return kBadInput;
    release();
  } else if (cmd == "press-pixel" || cmd == "move-pixel") {
    long long x = 0, y = 0;
    if (!needArgs(2, (cmd + " PX PY").c_str())) return kBadInput;
    if (!integer(1, x) || !integer(2, y)) return bad("PX and PY must be whole numbers");
    if (cmd == "press-pixel" && down_) return bad("the pointer is already down; release it first");
    Vec2 p;
    std::string e;
    if (!pixelToScreen({static_cast<int>(x), static_cast<int>(y)}, p, e)) return bad(e);
    cmd == "press-pixel" ? press(p) : move(p);
  } else if (cmd == "tap") {
    if (n < 1) return bad("expected tap PATH");
    if (down_) return bad("the pointer is already down; release it first");
    Vec2 p;
    std::string e;
    if (!screenPointOf(restOf(line, t, 1), p, e)) return bad(e);
    press(p);
    release();
  } else if (cmd == "call") {
    if (n < 3) return bad("expected call PATH COMPONENT METHOD [INT]");
    long long arg = 0;
    bool hasArg = integer(t.size() - 1, arg);
    if (hasArg && n < 4) return bad("expected call PATH COMPONENT METHOD [INT]");
    size_t methodAt = t.size() - (hasArg ? 2 : 1);
    std::string path = restOf(line, t, 1, methodAt - 1);
    Object* o = scene_->find(path);
    if (!o) return bad("no object at '" + path + "'");
    if (hasArg && (arg < INT32_MIN || arg > INT32_MAX))
      return bad("INT must be a 32-bit whole number");
    if (Component* c = o->getByTypeName(t[methodAt - 1].text)) {
      const MethodInfo* m = c->type()->method(t[methodAt].text);
      if (m && hasArg && !m->takesInt) {
        return bad(t[methodAt - 1].text + "." + t[methodAt].text + " takes no argument, found " +
                   t.back().text);
      }
    }
    int a = static_cast<int>(arg);
    std::string e;
    if (!callBinding(*o, t[methodAt - 1].text, t[methodAt].text, hasArg ? &a : nullptr, &e)) {
      return bad(e);
    }
  } else if (cmd == "set-int") {
    int32_t v = 0;
    if (!needArgs(2, "set-int KEY V")) return kBadInput;
    if (!int32(2, v)) return bad("V must be a 32-bit whole number");
    store_->setInt(t[1].text, v);
    store_->commit();
  } else if (cmd == "set-text") {
    if (n < 1) return bad("expected set-text KEY TEXT");
    store_->setText(t[1].text, restOf(line, t, 2));
    store_->commit();
  } else if (cmd == "delete") {
    if (!needArgs(1, "delete KEY")) return kBadInput;
    store_->remove(t[1].text);
    store_->commit();
  } else if (cmd == "expect-int") {
    int32_t v = 0;
    if (!needArgs(2, "expect-int KEY V")) return kBadInput;
    if (!int32(2, v)) return bad("V must be a 32-bit whole number");
    auto it = store_->values().find(t[1].text);
    auto* held = it == store_->values().end() ? nullptr : std::get_if<int32_t>(&it->second);
    if (!held || *held != v) {
      return failed(t[1].text, "integer " + std::to_string(v), storeValueText(*store_, t[1].text));
    }
  } else if (cmd == "expect-text") {
    if (n < 1) return bad("expected expect-text KEY TEXT");
    std::string want = restOf(line, t, 2);
    auto it = store_->values().find(t[1].text);
    auto* held = it == store_->values().end() ? nullptr : std::get_if<std::string>(&it->second);
    if (!held || *held != want) {
      return failed(t[1].text, "text " + shown(want), storeValueText(*store_, t[1].text));
    }
  } else if (cmd == "expect-missing") {
    if (!needArgs(1, "expect-missing KEY")) return kBadInput;
    if (store_->has(t[1].text)) {
      return failed(t[1].text, "missing", storeValueText(*store_, t[1].text));
    }
  } else if (cmd == "expect-active") {
    if (n < 2 || (t.back().text != "0" && t.back().text != "1")) {
      return bad("expected expect-active PATH 0|1");
    }
    std::string path = restOf(line, t, 1, t.size() - 1);
    bool want = t.back().text == "1";
    Object* o = scene_->find(path);
    // "#Tag" finds only active objects, so not finding one means inactive.
    if (!o && path[0] != '#') return failed(path, want ? "1" : "0", "no object at '" + path + "'");
    bool active = o && o->activeInHierarchy();
    if (active != want) return failed(path, want ? "1" : "0", active ? "1" : "0");
  } else if (cmd == "dump-store" || cmd == "dump-tree") {
    if (!needArgs(1, (cmd + " FILE").c_str())) return kBadInput;
    std::string e;
    if (!writeText(t[1].text, cmd == "dump-store" ? storeJson() : treeJson(), out, e))
      return bad(e);
  } else if (cmd == "dump-texture") {
    if (n < 2) return bad("expected dump-texture PATH FILE");
    std::string path = restOf(line, t, 1, t.size() - 1);
    Object* o = scene_->find(path);
    if (!o) return bad("no object at '" + path + "'");
    TexturePtr tex = textureOf(*o);
    if (!tex) return bad("'" + path + "' shows no sprite or textured material");
    std::string e;
    if (!savePng(*tex, t.back().text, &e)) return bad(e);
  } else if (cmd == "expect-texture") {
    if (n < 2) return bad("expected expect-texture PATH FILE");
    std::string path = restOf(line, t, 1, t.size() - 1);
    Object* o = scene_->find(path);
    if (!o) return bad("no object at '" + path + "'");
    TexturePtr tex = textureOf(*o);
    if (!tex) return bad("'" + path + "' shows no sprite or textured material");
    fs::path file = t.back().text;
    if (file.is_relative() && !scriptFolder_.empty()) file = fs::path(scriptFolder_) / file;
    std::string e;
    TexturePtr want = loadPng(file.string(), &e);
    if (!want) return bad(e);
    // Both sides as the PNG stores them, so the float texture's rounding
    // is not a difference.
    std::vector<uint8_t> bytes = encodePng(*tex, {.fast = true});
    TexturePtr have = decodePng(bytes.data(), bytes.size(), &e);
    if (!have) return bad(e);
    if (have->width() != want->width() || have->height() != want->height()) {
      return failed(path,
                    std::to_string(want->width()) + " x " + std::to_string(want->height()) +
                        " pixels as in " + file.string(),
                    std::to_string(have->width()) + " x " + std::to_string(have->height()));
    }
    const std::vector<Colour> a = have->getPixels(), b = want->getPixels();
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i] && differ++ == 0) first = i;
    }
    if (differ > 0) {
      const int w = have->width();
      auto rgba = [](const Colour& c) {
        auto byte = [](float v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
        return byte(c.r) + " " + byte(c.g) + " " + byte(c.b) + " " + byte(c.a);
      };
      return failed(path, "the pixels of " + file.string(),
                    std::to_string(differ) + " pixels differing, the first at (" +
                        std::to_string(first % w) + ", " + std::to_string(first / w) +
                        "): " + rgba(a[first]) + " instead of " + rgba(b[first]));
    }
  } else if (cmd == "autoplay") {
    if (!needArgs(0, "autoplay")) return kBadInput;
    std::string why;
    if (!Autoplay::playable(*scene_, why)) return bad(why);
    Autoplay bot(*this);
    if (!bot.playToEnd()) {
      err << where << ": autoplay: " << bot.error() << "\n";
      return kExpectFailed;
    }
    out << describe(bot.stats()) << "\n";
  } else {
    err << where << ": unknown command '" << cmd << "'\n";
    return kBadInput;
  }
  return -1;
}

}  // namespace pindora
