/*
 * Turns asset names from scene files into shared objects: a name is looked up in a cache, then
 * resolved against the content roots, loaded, and cached under the name it was asked for. A failed
 * load caches nothing, so a later request tries again. OBJ geometry and WAV headers are parsed
 * here, while textures are only prepared through deferPng and fonts just record their path.
 * beginSceneBuild prunes textures and materials between scenes; meshes, clips and fonts stay
 * cached.
 */
#include "platform/assets.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/fonts.h"
#include "platform/png.h"

namespace pindora {

namespace fs = std::filesystem;

std::string Assets::contentBesideProgram() {
  std::error_code ec;
  // Linux's link to the running program. Where it can't be read the result is empty, and
  // defaultRoots leaves this root out.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  // lexically_normal only tidies the text of the path and touches no file; the check below decides
  // whether the folder is there.
  fs::path folder = (exe.parent_path() / PINDORA_CONTENT_FROM_BIN).lexically_normal();
  return fs::is_directory(folder, ec) ? folder.string() : "";
}

Assets::Assets(std::vector<std::string> roots) : roots_(std::move(roots)) {}

std::vector<std::string> Assets::defaultRoots() {
  std::vector<std::string> roots;
  if (const char* env = std::getenv("PINDORA_CONTENT"); env && *env) {
    std::string list = env;
    size_t start = 0;
    // The list "a::b" gives "a", an empty part that is skipped, and "b". After a trailing colon
    // start equals the list's size, which substr allows and which gives one last empty part.
    while (start <= list.size()) {
      size_t colon = list.find(':', start);
      std::string part = list.substr(start, colon == std::string::npos ? colon : colon - start);
      if (!part.empty()) roots.push_back(part);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  if (std::string beside = contentBesideProgram(); !beside.empty()) roots.push_back(beside);
  // System fonts and sounds from Debian packages, by their /usr/share path.
  roots.push_back("/usr/share");
  return roots;
}

std::string Assets::resolve(const std::string& path) const {
  if (path.empty()) return "";
  std::error_code ec;
  fs::path p(path);
  // An absolute path bypasses the roots: it either names a regular file or fails.
  if (p.is_absolute()) return fs::is_regular_file(p, ec) ? path : "";
  // The first root that has the file wins, so a folder from PINDORA_CONTENT can override a file in
  // the installed content.
  for (const std::string& root : roots_) {
    fs::path full = fs::path(root) / p;
    if (fs::is_regular_file(full, ec)) return full.string();
  }
  return "";
}

static std::string notFound(const char* kind, const std::string& path) {
  return std::string(kind) + " '" + path + "' not found in the content folders";
}

void Assets::beginSceneBuild() {
  std::erase_if(textures_, [](const auto& entry) { return !entry.second->pristine(); });
  materials_.clear();
}

TexturePtr Assets::texture(const std::string& path, std::string* error) {
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  std::string file = resolve(path);
  if (file.empty()) {
    if (error) *error = notFound("texture", path);
    return nullptr;
  }
  std::string err;
  TexturePtr t = deferPng(file, &err);
  if (!t) {
    if (error) *error = "texture '" + path + "': " + err;
    return nullptr;
  }
  t->setName(path);
  textures_[path] = t;
  return t;
}

// Known primitives are centred on the origin, and a size of 0 marks the axis in which one is flat.
// For another name known is set to false, which mesh() takes as the sign to look for an OBJ file.
Bounds Assets::primitiveBounds(const std::string& name, bool* known) {
  // The sizes of the primitives the backend makes: a plane of 10 x 10 units
  // in the x-z plane, a unit quad in the x-y plane, a cylinder 2 units high.
  static const std::pair<const char*, Vec3> kSizes[] = {
      {"plane", {10, 0, 10}},    {"quad", {1, 1, 0}},     {"cube", {1, 1, 1}},
      {"roundedbox", {1, 1, 1}}, {"cylinder", {1, 2, 1}}, {"sphere", {1, 1, 1}},
  };
  for (auto& [n, size] : kSizes) {
    if (name == n) {
      if (known) *known = true;
      return {{0, 0, 0}, size};
    }
  }
  if (known) *known = false;
  return {};
}

namespace {

// One "f" corner: indices into v, vt and vn (0-based, -1 when absent).
struct Corner {
  int v = -1, vt = -1, vn = -1;
};

// Turns one OBJ index into a 0-based one. An empty string leaves out untouched, so an absent part
// keeps its -1. Positive indices count from 1 and negative ones back from the latest entry: with a
// count of 8, "3" gives 2 and "-1" gives 7, while "0", "9" and "-9" are refused.
bool parseIndex(const std::string& s, size_t count, int& out) {
  if (s.empty()) return true;
  char* end = nullptr;
  long i = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || i == 0) return false;
  long idx = i > 0 ? i - 1 : static_cast<long>(count) + i;
  if (idx < 0 || idx >= static_cast<long>(count)) return false;
  out = static_cast<int>(idx);
  return true;
}

// The subset of OBJ our modelling tools write: v, vt, vn and polygonal f
// (fanned into triangles). Everything else (groups, materials) is ignored.
bool parseObj(std::istream& in, Mesh& m, std::string& error) {
  std::vector<Vec3> vs, ns;
  std::vector<Vec2> ts;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream s(line);
    std::string op;
    s >> op;
    // Returns false so that a caller can set the message and fail in one statement.
    auto bad = [&](const std::string& what) {
      error = "line " + std::to_string(lineNo) + ": " + what;
      return false;
    };
    if (op == "v" || op == "vn") {
      Vec3 p;
      if (!(s >> p.x >> p.y >> p.z)) return bad("expected three numbers");
      (op == "v" ? vs : ns).push_back(p);
    } else if (op == "vt") {
      Vec2 t;
      if (!(s >> t.x >> t.y)) return bad("expected two numbers");
      ts.push_back(t);
    } else if (op == "f") {
      std::vector<Corner> corners;
      std::string tok;
      while (s >> tok) {
        Corner c;
        std::string parts[3];
        // Splits a corner into v, vt and vn: "5/2/7" fills all three parts, "5//7" leaves vt empty
        // and "5" gives the position alone. Without a slash a is npos, and substr then takes the
        // whole token.
        size_t a = tok.find('/');
        parts[0] = tok.substr(0, a);
        if (a != std::string::npos) {
          size_t b = tok.find('/', a + 1);
          parts[1] = tok.substr(a + 1, b == std::string::npos ? b : b - a - 1);
          if (b != std::string::npos) parts[2] = tok.substr(b + 1);
        }
        // Only the position is compulsory. The counts are those read so far, so a face naming a
        // vertex that is defined further down the file is refused.
        if (parts[0].empty() || !parseIndex(parts[0], vs.size(), c.v) ||
            !parseIndex(parts[1], ts.size(), c.vt) || !parseIndex(parts[2], ns.size(), c.vn)) {
          return bad("bad face index '" + tok + "'");
        }
        corners.push_back(c);
      }
      if (corners.size() < 3) return bad("a face needs three corners");
      // The fan turns round the first corner: corners 0 1 2 3 give the triangles 0 1 2 and 0 2 3.
      for (size_t i = 1; i + 1 < corners.size(); ++i) {
        const Corner tri[3] = {corners[0], corners[i], corners[i + 1]};
        Vec3 faceNormal = glm::cross(vs[tri[1].v] - vs[tri[0].v], vs[tri[2].v] - vs[tri[0].v]);
        float len = glm::length(faceNormal);
        // Corners in one line or on one point have a cross product of length 0, and dividing by it
        // would give NaN; such a triangle gets an upward normal instead.
        faceNormal = len > 0 ? faceNormal / len : Vec3(0, 1, 0);
        for (const Corner& c : tri) {
          Vec3 p = vs[c.v];
          Vec3 n = c.vn >= 0 ? ns[c.vn] : faceNormal;
          Vec2 t = c.vt >= 0 ? ts[c.vt] : Vec2(0);
          // Corners aren't shared between triangles, so that each can carry its own normal: a quad
          // yields six vertices, 18 position floats and 12 texture floats.
          m.positions.insert(m.positions.end(), {p.x, p.y, p.z});
          m.normals.insert(m.normals.end(), {n.x, n.y, n.z});
          m.uvs.insert(m.uvs.end(), {t.x, t.y});
        }
      }
    }
  }
  if (m.positions.empty()) {
    error = "no faces";
    return false;
  }
  // The box starts inside out, so the first position sets both ends. lowest() is needed for hi
  // because min() is the smallest positive float, which would be wrong for a mesh wholly below
  // zero.
  Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (size_t i = 0; i < m.positions.size(); i += 3) {
    Vec3 p(m.positions[i], m.positions[i + 1], m.positions[i + 2]);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  m.bounds = {(lo + hi) * 0.5f, hi - lo};
  return true;
}

// The bytes 44 AC 00 00 in hex give 44100. The top byte is cast before its shift, since a byte of
// 128 or more moved up by 24 doesn't fit a signed int.
uint32_t le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Reads the RIFF chunks up to the sample data: format and length only.
bool readWav(const std::string& file, AudioClip& clip, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  uint8_t head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return false;
  }
  bool haveFormat = false;
  uint32_t byteRate = 0;
  for (;;) {
    // A chunk starts with a four-letter name and a four-byte size; the size counts neither these
    // eight bytes nor the pad byte after an odd length.
    uint8_t chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
    uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) break;
      clip.channels = le16(fmt + 2);
      clip.sampleRate = static_cast<int>(le32(fmt + 4));
      byteRate = le32(fmt + 8);
      haveFormat = clip.channels > 0 && clip.sampleRate > 0 && byteRate > 0;
      // Skips what a longer format chunk adds to the 16 bytes read, and the pad byte: a size of 18
      // skips 2 more bytes.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) break;
      // Bytes divided by bytes per second: 176400 bytes at 88200 a second last 2 seconds.
      // haveFormat has already ruled out a byte rate of 0.
      clip.length = static_cast<float>(static_cast<double>(size) / byteRate);
      return true;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  error = "WAV file without a format and data chunk";
  return false;
}

}  // namespace

MeshPtr Assets::mesh(const std::string& name, std::string* error) {
  if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
  auto m = std::make_shared<Mesh>();
  m->name = name;
  bool known = false;
  m->bounds = primitiveBounds(name, &known);
  if (!known) {
    std::string file = resolve(name);
    if (file.empty()) {
      if (error)
        *error =
            "mesh '" + name + "' is neither a primitive nor an OBJ file in the content folders";
      return nullptr;
    }
    std::ifstream in(file);
    std::string err;
    m->primitive = false;
    if (!in || !parseObj(in, *m, err)) {
      if (error) *error = "mesh '" + name + "': " + (in ? err : std::string("cannot read ") + file);
      return nullptr;
    }
  }
  // Primitives are cached here as well, so all users of one name share one Mesh and its backend
  // handle.
  meshes_[name] = m;
  return m;
}

AudioClipPtr Assets::audio(const std::string& path, std::string* error) {
  if (auto it = clips_.find(path); it != clips_.end()) return it->second;
  std::string file = resolve(path);
  if (file.empty()) {
    if (error) *error = notFound("sound", path);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = path;
  clip->path = file;
  std::string err;
  // Fills in the format and the length; the samples stay in the file, which the backend finds
  // through clip->path.
  if (!readWav(file, *clip, err)) {
    if (error) *error = "sound '" + path + "': " + err;
    return nullptr;
  }
  clips_[path] = clip;
  return clip;
}

FontPtr Assets::font(const std::string& path, std::string* error) {
  if (auto it = fonts_.find(path); it != fonts_.end()) return it->second;
  std::string file = resolve(path);
  // Scenes name fonts by their Debian path; elsewhere the same file may lie
  // in another folder.
  if (file.empty()) file = systemFontFile(fs::path(path).filename().string());
  if (file.empty()) {
    if (error) *error = notFound("font", path);
    return nullptr;
  }
  // The file has been found but isn't opened, so a damaged font goes unnoticed at this point.
  auto f = std::make_shared<Font>();
  f->name = path;
  f->path = file;
  fonts_[path] = f;
  return f;
}

// Gives null for an undeclared name. The material is shared, not copied, so a change made through
// the pointer reaches its other holders.
MaterialPtr Assets::namedMaterial(const std::string& name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second;
}

}  // namespace pindora
