/*
 * Loads a game scene without a window and steps it frame by frame, by script or through the
 * pointer methods. start opens the store and builds the scene, and must succeed before the methods
 * that step or read the scene are used. runScript passes lines to runLine, which splits a line
 * into words, finds the first in kCommands and calls that entry's function. The function works
 * through the Runner's public methods and returns kNext to go on, or an exit code that ends the
 * script.
 */
#include "app/Runner.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/GameComponents.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/png.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/texture.h"
#include "stencils/StencilManager.h"
#include "stencils/StoreKeys.h"

namespace pindora {

namespace fs = std::filesystem;

// Written by hand: a new entry in kCommands or a new option in parseRunnerArgs shows up here only
// when it is added here too.
const char* const kRunnerUsage =
    "usage: pindora-sim [--scene FILE] [--store FILE] [--seed N] [--dt SECONDS]\n"
    "                   [--width W --height H] [--script FILE|-]\n"
    "                   [--autoplay-all [--pictures DIR]]\n"
    "                   [--help] [--version]\n"
    "Loads a scene headless and runs a script of commands against it, one a line:\n"
    "  frames N | seconds S | press X Y | move X Y | release\n"
    "  press-pixel PX PY | move-pixel PX PY | tap PATH\n"
    "  call PATH COMPONENT METHOD [INT]\n"
    "  set-int KEY V | set-text KEY TEXT | delete KEY\n"
    "  expect-int KEY V | expect-text KEY TEXT | expect-missing KEY | expect-active PATH 0|1\n"
    "  expect-texture PATH FILE\n"
    "  dump-store FILE | dump-texture PATH FILE | dump-tree FILE | autoplay [STENCILS]\n"
    "expect-int and expect-text need the key to hold a value of that kind; a line whose\n"
    "first non-blank character is # is a comment. expect-texture compares the texture\n"
    "that PATH shows, as a PNG would store it, with a PNG file beside the script.\n"
    "autoplay colours the picture in play\n"
    "(tapping play in the menu first) to its end and prints what it took; with\n"
    "STENCILS it stops once that many stencils are done.\n"
    "--autoplay-all plays every level from a fresh store instead of a script and\n"
    "prints one line per level; --pictures DIR keeps each finished picture there\n"
    "as level-01.png, level-02.png, ...\n"
    "Exit status: 0 the script ran to its end, 1 an expectation failed,\n"
    "2 bad options, scene or script, 3 the store could not save every write.\n";

namespace {

// The whole text must be used up, so "12x" fails, and so does a number too large for long long.
// from_chars takes no leading blank and no plus sign.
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

// A line of blanks gives an empty list. A quote counts only at the start of a token; inside a word
// it is an ordinary character. A quote that is not closed takes the rest of the line.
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
  // Too few words give an empty text and no error; this is how "set-text KEY" stores an empty one.
  if (i >= t.size()) return "";
  if (end == std::string::npos) end = t.size();
  // A single quoted token loses its quotes. Several words keep their raw text, so two blanks
  // between them stay two, which joining the tokens would not give.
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
    // Rounding can lift an angle just under a full turn to 360: 359.99997 becomes 360 and is then
    // written as 0, like an unturned object.
    if (angles && x >= 360.0f) x -= 360.0f;
    a.push_back(x);
  }
  return a;
}

// Lists a parent before its children and skips no object, so inactive ones are in the list too.
// ordered_json keeps the fields in the order written here.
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

// A sprite goes before a material's main texture, and that before a UI image. A sprite renderer
// without a sprite falls through to the next case; null means that no texture was found.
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

// The rules that join two options are checked after the whole line is parsed, so the order of the
// arguments does not matter. help and version are set only once the parse succeeds.
bool parseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& o, std::string& error,
                     bool& help, bool& version) {
  CommandLine line;
  line.shared(o, "pixels");
  // Below a millisecond a script's "seconds" would run for ever.
  line.seconds("--dt", o.dt, 0.001f, 1.0f);
  line.text("--script", o.script);
  line.flag("--autoplay-all", o.autoplayAll);
  line.text("--pictures", o.pictures);
  if (!line.parse(args, error)) return false;
  help = line.help();
  version = line.version();
  if (o.autoplayAll && !o.script.empty()) {
    error = "--autoplay-all plays by itself; leave out --script";
    return false;
  }
  if (!o.pictures.empty() && !o.autoplayAll) {
    error = "--pictures keeps what --autoplay-all painted; give both";
    return false;
  }
  return true;
}

Runner::Runner(RunnerOptions options) : options_(std::move(options)) {
  registerGameComponents();
}

Runner::~Runner() {
  // The scene first: its components may still hold assets and the store.
  scene_.reset();
  // The commit follows the end of the scene, so that a value stored while a component is destroyed
  // would still be included.
  if (store_) store_->commit();
  if (!privateFolder_.empty()) {
    std::error_code ec;
    // With an error code remove_all reports a folder it cannot delete without throwing; an
    // exception leaving a destructor would end the program.
    fs::remove_all(privateFolder_, ec);
  }
}

// Without a store, as when start gave up early, there is nothing to lose and the answer is true.
// Otherwise the flush comes first, so that unsaved tells what is still left after it.
bool Runner::finish(std::ostream& err) {
  if (!store_) return true;
  store_->flush();
  if (!store_->unsaved()) return true;
  err << options_.program << ": the store " << options_.store
      << " could not save every write; see the lines above\n";
  return false;
}

std::string Runner::defaultScenePath() {
  Assets roots(Assets::defaultRoots());
  return roots.resolve("scene/game.json");
}

// Stops at the first step that fails, with the reason on err. The scene is made late because it is
// built on the store and is handed the assets, folders, screen size and seed before its first
// load.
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
    // mkdtemp overwrites the X's in place, so tmpl then holds the real name. If it fails,
    // privateFolder_ stays empty and the start goes on.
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
  store_->limit(keys::kMoney, 0, INT32_MAX);
  store_->limit(keys::kActualLevel, 0, INT32_MAX - 1);
  store_->limit(keys::kMaxLevel, 0, INT32_MAX - 1);
  // Assets are looked up next to the scene file first, then in the content.
  std::vector<std::string> roots = Assets::defaultRoots();
  // A bare file name such as "level.json" has no parent path; "." then stands for the working
  // directory.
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
  // The seed is set before loadInitial, so chance drawn while the scene loads follows it too.
  if (options_.seed) scene_->seed(*options_.seed);
  // The scene keeps this builder for reloads as well. It holds a plain pointer to the Runner,
  // which must therefore outlive the scene and stay at its address.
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
  // err belongs to the caller and may be gone when a reload runs, so the pointer is cleared right
  // after the first load. Problems of later builds then go to the log.
  buildErrors_ = nullptr;
  if (!ok) {
    err << options_.program << ": the scene " << scenePath << " has errors and does not start\n";
  }
  return ok;
}

// Time moves by the fixed options_.dt and not by the clock, so a script takes the same steps
// however fast the computer is.
void Runner::frame() {
  scene_->frame(options_.dt);
}

// Like move and release, it sets the pointer and then runs one frame, so the scene gets a frame
// with each change. It does not test whether the pointer is already down; the script commands do
// that first.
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

// Goes from pixel to a fraction of the texture, from there to a world point, and through the
// camera to the screen. The pixel is not checked against the texture's size, so one outside gives
// a point beside the picture.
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
  // a and b are half the picture's width and height in world units: 200 pixels at 100 a unit and
  // scale 1 give a = 200 / 100 * 1 * 0.5 = 1.
  float a = s.rect.width / s.pixelsPerUnit * scale.x * 0.5f;
  float b = s.rect.height * scale.z / s.pixelsPerUnit * 0.5f;
  // The added half aims at the middle of the pixel and not at its edge: in a texture 100 wide,
  // pixel 0 gives 0.005 and pixel 99 gives 0.995.
  float fx = (px.x + 0.5f) / s.texture->width();
  float fy = (px.y + 0.5f) / s.texture->height();
  Vec3 target;
  // In the other branch the axes swap: the height lies along world x, and the width along z,
  // backwards. With p.z = 0 and a = 1, an fx of 0.005 gives z = 0 + 1 - 0.01 = 0.99.
  if (turn == 0.0f || turn == 180.0f) {
    target = Vec3(p.x - a + fx * 2 * a, p.y, p.z - b + fy * 2 * b);
  } else {
    target = Vec3(p.x - b + fy * 2 * b, p.y, p.z + a - fx * 2 * a);
  }
  // The ray meets the collider's surface, which may sit above the object's
  // origin: aim at the target point at the height where the ray hits.
  for (int i = 0; i < 4; ++i) {
    // Each round projects the target, sends a ray back through that point and takes over the
    // height where it hit. The loop ends on a miss, when the height no longer changes, or after
    // four rounds; screen keeps the last projection.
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

// A UI element needs no camera, as its rectangle is already on the screen. For other objects a
// collider's centre goes before the origin, since the two may lie apart; centres are local and so
// pass through transformPoint.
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
  // A plain json object sorts its keys, so stores with the same values give the same dump.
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
    // An indent of -1 keeps an object on one line. The last entry gets no comma, because JSON
    // allows none there.
    text += "  " + list[i].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
            (i + 1 < list.size() ? ",\n" : "\n");
  }
  return text + "]\n";
}

int Runner::runScript(std::istream& in, const std::string& name, std::ostream& out,
                      std::ostream& err) {
  // Kept for expect-texture, which looks here for a relative file. A script from standard input
  // has no folder, so its files are taken from the working directory.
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
    // kNext is -1 and lets the script go on; a code from 0 up ends it, which skips the commit
    // below and leaves it to the destructor.
    if (rc >= 0) return rc;
  }
  // getline ends the loop at the end of the file and on a read error alike, and bad() tells them
  // apart. The line that failed was not counted yet, hence the + 1.
  if (in.bad()) {
    err << name << ":" << lineNo + 1 << ": cannot read the script: " << std::strerror(errno)
        << "\n";
    return kBadInput;
  }
  store_->commit();
  return kOk;
}

namespace {

constexpr int kNext = -1;           // the line ran; go on with the next
constexpr size_t kRest = SIZE_MAX;  // no upper bound: the last argument takes the rest

// One script line while it runs: its words, where it stands in the script
// and the streams for what it prints.
struct Line {
  const std::string& text;
  const std::vector<Token>& t;
  const std::string& where;
  std::ostream& out;
  std::ostream& err;

  const std::string& cmd() const { return t[0].text; }
  size_t args() const { return t.size() - 1; }
  // t[0] is the command, so the arguments count from 1. The index is not checked here: the least
  // counts in kCommands see to it that the words a function reads exist.
  const std::string& arg(size_t i) const { return t[i].text; }
  // The text from argument i to the end, or up to argument end.
  std::string rest(size_t i, size_t end = std::string::npos) const {
    return restOf(text, t, i, end);
  }

  // For a line that cannot be run as written. failed, below, is for a line that ran and found
  // another value, and ends the script with a different code.
  int bad(const std::string& message) const {
    err << where << ": " << cmd() << ": " << message << "\n";
    return Runner::kBadInput;
  }
  int failed(const std::string& what, const std::string& expected,
             const std::string& actual) const {
    err << where << ": " << cmd() << " " << what << ": expected " << expected << ", found "
        << actual << "\n";
    return Runner::kExpectFailed;
  }
  bool number(size_t i, float& v) const { return parseFloat(arg(i), v); }
  bool integer(size_t i, long long& v) const { return parseInt(arg(i), v); }
  bool int32(size_t i, int32_t& v) const {
    // Reading into a long long first lets a value past 32 bits be refused instead of cut:
    // 2147483648 fails here.
    long long x = 0;
    if (!integer(i, x) || x < INT32_MIN || x > INT32_MAX) return false;
    v = static_cast<int32_t>(x);
    return true;
  }
};

const char* const kPointerDown = "the pointer is already down; release it first";

int runFrames(Runner& r, const Line& l) {
  long long count = 0;
  if (!l.integer(1, count) || count < 0) return l.bad("N must be a whole number >= 0");
  for (long long i = 0; i < count; ++i) r.frame();
  return kNext;
}

int runSeconds(Runner& r, const Line& l) {
  float s = 0;
  if (!l.number(1, s) || s < 0) return l.bad("S must be a number of seconds >= 0");
  Scene& scene = r.scene();
  // The small amount taken off absorbs rounding. Ten additions of 0.1 in doubles come to
  // 0.9999999999999999, and without the slack a wait of one second would run an eleventh frame.
  double until = scene.time() + s - 1e-9;
  while (scene.time() < until) {
    double before = scene.time();
    r.frame();
    // Without this test the loop would never end while game time stands still.
    if (scene.time() <= before) return l.bad("game time does not advance (time scale is 0)");
  }
  return kNext;
}

int runPressOrMove(Runner& r, const Line& l) {
  Vec2 p;
  if (!l.number(1, p.x) || !l.number(2, p.y)) return l.bad("X and Y must be numbers");
  const bool press = l.cmd() == "press";
  if (press && r.pointerDown()) return l.bad(kPointerDown);
  press ? r.press(p) : r.move(p);
  return kNext;
}

int runRelease(Runner& r, const Line&) {
  r.release();
  return kNext;
}

int runPixel(Runner& r, const Line& l) {
  long long x = 0, y = 0;
  if (!l.integer(1, x) || !l.integer(2, y)) return l.bad("PX and PY must be whole numbers");
  const bool press = l.cmd() == "press-pixel";
  if (press && r.pointerDown()) return l.bad(kPointerDown);
  Vec2 p;
  std::string e;
  if (!r.pixelToScreen({static_cast<int>(x), static_cast<int>(y)}, p, e)) return l.bad(e);
  press ? r.press(p) : r.move(p);
  return kNext;
}

// The point is found once, before the press, and the release lifts there even if the object moved
// in between. A tap takes two frames.
int runTap(Runner& r, const Line& l) {
  if (r.pointerDown()) return l.bad(kPointerDown);
  Vec2 p;
  std::string e;
  if (!r.screenPointOf(l.rest(1), p, e)) return l.bad(e);
  r.press(p);
  r.release();
  return kNext;
}

// Reads the line from its end, so that PATH may hold blanks without quotes. "call Menu/Play Button
// UiButton press 3" has six tokens and ends in a number, so the method is token 6 - 2 = 4, the
// component token 3, and the path is the text of tokens 1 and 2.
int runCall(Runner& r, const Line& l) {
  long long arg = 0;
  const bool hasArg = l.integer(l.args(), arg);
  // With only three arguments, a number at the end would leave no word for the path once method
  // and component are taken.
  if (hasArg && l.args() < 4) return l.bad("expected call PATH COMPONENT METHOD [INT]");
  const size_t methodAt = l.t.size() - (hasArg ? 2 : 1);
  const std::string path = l.rest(1, methodAt - 1);
  const std::string& component = l.arg(methodAt - 1);
  const std::string& method = l.arg(methodAt);
  Object* o = r.scene().find(path);
  if (!o) return l.bad("no object at '" + path + "'");
  if (hasArg && (arg < INT32_MIN || arg > INT32_MAX)) {
    return l.bad("INT must be a 32-bit whole number");
  }
  // Only an argument for a method that takes none is refused here. A component or method that does
  // not exist falls through to callBinding, whose message is then shown.
  if (Component* c = o->getByTypeName(component)) {
    const MethodInfo* m = c->type()->method(method);
    if (m && hasArg && !m->takesInt) {
      return l.bad(component + "." + method + " takes no argument, found " + l.t.back().text);
    }
  }
  int a = static_cast<int>(arg);
  std::string e;
  // The null pointer keeps a call without an argument apart from a call with 0.
  if (!callBinding(*o, component, method, hasArg ? &a : nullptr, &e)) return l.bad(e);
  return kNext;
}

int runSetInt(Runner& r, const Line& l) {
  int32_t v = 0;
  if (!l.int32(2, v)) return l.bad("V must be a 32-bit whole number");
  r.store().setInt(l.arg(1), v);
  r.store().commit();
  return kNext;
}

int runSetText(Runner& r, const Line& l) {
  r.store().setText(l.arg(1), l.rest(2));
  r.store().commit();
  return kNext;
}

int runDelete(Runner& r, const Line& l) {
  r.store().remove(l.arg(1));
  r.store().commit();
  return kNext;
}

int runExpectInt(Runner& r, const Line& l) {
  int32_t v = 0;
  if (!l.int32(2, v)) return l.bad("V must be a 32-bit whole number");
  const Store& store = r.store();
  auto it = store.values().find(l.arg(1));
  // held is null for a missing key and for a value of the other kind, so a stored text "5" does
  // not pass for the integer 5.
  auto* held = it == store.values().end() ? nullptr : std::get_if<int32_t>(&it->second);
  if (!held || *held != v) {
    return l.failed(l.arg(1), "integer " + std::to_string(v), storeValueText(store, l.arg(1)));
  }
  return kNext;
}

int runExpectText(Runner& r, const Line& l) {
  const std::string want = l.rest(2);
  const Store& store = r.store();
  auto it = store.values().find(l.arg(1));
  auto* held = it == store.values().end() ? nullptr : std::get_if<std::string>(&it->second);
  if (!held || *held != want) {
    return l.failed(l.arg(1), "text " + shown(want), storeValueText(store, l.arg(1)));
  }
  return kNext;
}

int runExpectMissing(Runner& r, const Line& l) {
  if (r.store().has(l.arg(1))) {
    return l.failed(l.arg(1), "missing", storeValueText(r.store(), l.arg(1)));
  }
  return kNext;
}

int runExpectActive(Runner& r, const Line& l) {
  // The flag is the last word, so all words before it form the path, blanks included.
  const std::string& flag = l.t.back().text;
  if (flag != "0" && flag != "1") return l.bad("expected expect-active PATH 0|1");
  const std::string path = l.rest(1, l.t.size() - 1);
  const bool want = flag == "1";
  Object* o = r.scene().find(path);
  // "#Tag" finds only active objects, so not finding one means inactive.
  if (!o && path[0] != '#') return l.failed(path, flag, "no object at '" + path + "'");
  const bool active = o && o->activeInHierarchy();
  if (active != want) return l.failed(path, flag, active ? "1" : "0");
  return kNext;
}

int runDump(Runner& r, const Line& l) {
  std::string e;
  const std::string text = l.cmd() == "dump-store" ? r.storeJson() : r.treeJson();
  if (!writeText(l.arg(1), text, l.out, e)) return l.bad(e);
  return kNext;
}

int runDumpTexture(Runner& r, const Line& l) {
  const std::string path = l.rest(1, l.t.size() - 1);
  Object* o = r.scene().find(path);
  if (!o) return l.bad("no object at '" + path + "'");
  TexturePtr tex = textureOf(*o);
  if (!tex) return l.bad("'" + path + "' shows no sprite or textured material");
  std::string e;
  if (!savePng(*tex, l.t.back().text, &e)) return l.bad(e);
  return kNext;
}

int runExpectTexture(Runner& r, const Line& l) {
  const std::string path = l.rest(1, l.t.size() - 1);
  Object* o = r.scene().find(path);
  if (!o) return l.bad("no object at '" + path + "'");
  TexturePtr tex = textureOf(*o);
  if (!tex) return l.bad("'" + path + "' shows no sprite or textured material");
  fs::path file = l.t.back().text;
  // A script tests/a.txt that names want.png reads tests/want.png; an absolute path is used as
  // given.
  if (file.is_relative() && !r.scriptFolder().empty()) file = fs::path(r.scriptFolder()) / file;
  std::string e;
  TexturePtr want = loadPng(file.string(), &e);
  if (!want) return l.bad(e);
  // Both sides as the PNG stores them, so the float texture's rounding is
  // not a difference.
  const std::vector<uint8_t> bytes = encodePng(*tex, {.fast = true});
  TexturePtr have = decodePng(bytes.data(), bytes.size(), &e);
  if (!have) return l.bad(e);
  auto size = [](const Texture& t) {
    return std::to_string(t.width()) + " x " + std::to_string(t.height());
  };
  // The sizes must agree before the pixels are compared, because the loop below indexes both lists
  // by the length of the first.
  if (have->width() != want->width() || have->height() != want->height()) {
    return l.failed(path, size(*want) + " pixels as in " + file.string(), size(*have));
  }
  const std::vector<Colour> a = have->getPixels(), b = want->getPixels();
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // differ++ runs only for unequal pixels and gives the count before this one. With differences
    // at 5 and 9, first is set to 5 while the count is 0; at 9 the count is 1 and first stays.
    if (a[i] != b[i] && differ++ == 0) first = i;
  }
  if (differ == 0) return kNext;
  auto rgba = [](const Colour& c) {
    auto byte = [](float v) { return std::to_string(std::lround(v * 255)); };
    return byte(c.r) + " " + byte(c.g) + " " + byte(c.b) + " " + byte(c.a);
  };
  // The width splits the index into column and row: index 205 in a texture 100 wide is (5, 2).
  const size_t w = static_cast<size_t>(have->width());
  return l.failed(path, "the pixels of " + file.string(),
                  std::to_string(differ) + " pixels differing, the first at (" +
                      std::to_string(first % w) + ", " + std::to_string(first / w) +
                      "): " + rgba(a[first]) + " instead of " + rgba(b[first]));
}

int runAutoplay(Runner& r, const Line& l) {
  std::string why;
  if (!Autoplay::playable(r.scene(), why)) return l.bad(why);
  Autoplay bot(r);
  if (l.args() == 1) {
    // Only so many stencils, as a player who stops in the middle.
    long long n;
    if (!l.integer(1, n) || n < 1) return l.bad("expected a count of stencils, found " + l.arg(1));
    // Waits for the pointer to be up as well, so that the script does not go on in the middle of a
    // stroke and its next press is not refused. Without a Drawing object, as before play has
    // begun, it is simply not done yet.
    auto done = [&] {
      Object* d = r.scene().findWithTag("Drawing");
      auto* sm = d ? d->get<StencilManager>() : nullptr;
      return sm && sm->actualStencil >= n && !r.pointerDown();
    };
    // done is asked before each tick, so a count already reached plays nothing. The loop also ends
    // when the bot finishes before that count, which is no failure.
    while (!done() && bot.tick() == Autoplay::Status::Running) {
    }
    if (bot.status() == Autoplay::Status::Failed) {
      l.err << l.where << ": autoplay: " << bot.error() << "\n";
      return Runner::kExpectFailed;
    }
    return kNext;
  }
  if (!bot.playToEnd()) {
    l.err << l.where << ": autoplay: " << bot.error() << "\n";
    return Runner::kExpectFailed;
  }
  l.out << describe(bot.stats()) << "\n";
  return kNext;
}

// The script's commands: the form shown when the arguments do not fit, and
// how many arguments it takes.
struct Command {
  const char* name;
  const char* usage;
  size_t minArgs;
  size_t maxArgs;
  int (*run)(Runner&, const Line&);
};

// Commands with kRest end in, or contain, a path or text that may hold blanks. set-text and
// expect-text need only the key, so that an empty text can be stored and expected.
const Command kCommands[] = {
    {"frames", "frames N", 1, 1, runFrames},
    {"seconds", "seconds S", 1, 1, runSeconds},
    {"press", "press X Y", 2, 2, runPressOrMove},
    {"move", "move X Y", 2, 2, runPressOrMove},
    {"release", "release", 0, 0, runRelease},
    {"press-pixel", "press-pixel PX PY", 2, 2, runPixel},
    {"move-pixel", "move-pixel PX PY", 2, 2, runPixel},
    {"tap", "tap PATH", 1, kRest, runTap},
    {"call", "call PATH COMPONENT METHOD [INT]", 3, kRest, runCall},
    {"set-int", "set-int KEY V", 2, 2, runSetInt},
    {"set-text", "set-text KEY TEXT", 1, kRest, runSetText},
    {"delete", "delete KEY", 1, 1, runDelete},
    {"expect-int", "expect-int KEY V", 2, 2, runExpectInt},
    {"expect-text", "expect-text KEY TEXT", 1, kRest, runExpectText},
    {"expect-missing", "expect-missing KEY", 1, 1, runExpectMissing},
    {"expect-active", "expect-active PATH 0|1", 2, kRest, runExpectActive},
    {"dump-store", "dump-store FILE", 1, 1, runDump},
    {"dump-tree", "dump-tree FILE", 1, 1, runDump},
    {"dump-texture", "dump-texture PATH FILE", 2, kRest, runDumpTexture},
    {"expect-texture", "expect-texture PATH FILE", 2, kRest, runExpectTexture},
    {"autoplay", "autoplay [STENCILS]", 0, 1, runAutoplay},
};

}  // namespace

int Runner::runLine(const std::string& text, const std::string& where, std::ostream& out,
                    std::ostream& err) {
  const std::vector<Token> t = tokenize(text);
  // The test looks at the raw line, where a quoted first word still begins with its quote; a
  // quoted "#x" is therefore a command word and not a comment.
  if (t.empty() || text[t[0].begin] == '#') return kNext;
  const Line line{text, t, where, out, err};
  for (const Command& c : kCommands) {
    if (line.cmd() != c.name) continue;
    if (line.args() < c.minArgs || line.args() > c.maxArgs) {
      return line.bad(std::string("expected ") + c.usage);
    }
    return c.run(*this, line);
  }
  err << where << ": unknown command '" << line.cmd() << "'\n";
  return kBadInput;
}

}  // namespace pindora
