#pragma once
// Assets referenced by path from the scene file: textures, sprites,
// materials, meshes, audio clips and fonts. Loaded once and shared.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/texture.h"

namespace pindora {

// A colour, a shader name and named texture slots ("_MainTex",
// "_SecondTex", "_LineTex").
struct Material {
  std::string name;
  std::string shader = "Default";
  Colour colour = Colour::white();
  std::map<std::string, TexturePtr> textures;
  // Shader tuning values the backend reads (the strip's scroll, say).
  std::map<std::string, float> floats;

  TexturePtr mainTexture() const { return texture("_MainTex"); }
  void setMainTexture(TexturePtr t) { textures["_MainTex"] = std::move(t); }
  TexturePtr texture(const std::string& slot) const {
    auto it = textures.find(slot);
    return it == textures.end() ? nullptr : it->second;
  }
};
using MaterialPtr = std::shared_ptr<Material>;

struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 size{0, 0, 0};
  Vec3 min() const { return center - size * 0.5f; }
  Vec3 max() const { return center + size * 0.5f; }
};

// A mesh is either one of the primitives made in code or an OBJ file.
struct Mesh {
  std::string name;  // "plane", "quad", "cube", "roundedbox", "cylinder", "sphere" or a path
  bool primitive = true;
  Bounds bounds;
  // Filled for OBJ meshes only: triangles, three floats per position and
  // normal, two per texture coordinate.
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<float> uvs;
  mutable uint32_t backendHandle = 0;
};
using MeshPtr = std::shared_ptr<Mesh>;

struct AudioClip {
  std::string name;
  std::string path;  // resolved file path, for the backend
  float length = 0;  // seconds at pitch 1
  int sampleRate = 44100;
  int channels = 1;
  mutable void* backendHandle = nullptr;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

struct Font {
  std::string name;
  std::string path;  // resolved file path
};
using FontPtr = std::shared_ptr<Font>;

class Assets {
 public:
  // Paths are looked up in each root in turn.
  explicit Assets(std::vector<std::string> roots);
  // The folders of PINDORA_CONTENT (':'-separated), then the content beside
  // the program, then /usr/share for the fonts of Debian's packages.
  static std::vector<std::string> defaultRoots();
  // share/pindora beside the program's bin folder, in the build tree as in an
  // installation; empty when there is none.
  static std::string contentBesideProgram();

  const std::vector<std::string>& roots() const { return roots_; }
  // The first existing file for path, or empty.
  std::string resolve(const std::string& path) const;

  // Each returns null and sets error when the asset cannot be had.
  TexturePtr texture(const std::string& path, std::string* error);
  MeshPtr mesh(const std::string& name, std::string* error);
  AudioClipPtr audio(const std::string& path, std::string* error);
  FontPtr font(const std::string& path, std::string* error);
  // Starts a scene build: textures and named materials handed out from now
  // on are clean, so paint from an earlier play never shows again. A texture
  // is decoded from its file when its pixels are first needed; one that
  // nobody wrote is still as the file holds it and serves the next build
  // too, while a written one is dropped and read from its file again.
  void beginSceneBuild();

  // Named shared materials declared by the scene file.
  MaterialPtr namedMaterial(const std::string& name) const;
  void addNamedMaterial(const std::string& name, MaterialPtr m) { materials_[name] = std::move(m); }
  void clearNamedMaterials() { materials_.clear(); }

  static Bounds primitiveBounds(const std::string& name, bool* known);

 private:
  std::vector<std::string> roots_;
  std::map<std::string, TexturePtr> textures_;  // handed out in this build
  std::map<std::string, MeshPtr> meshes_;
  std::map<std::string, AudioClipPtr> clips_;
  std::map<std::string, FontPtr> fonts_;
  std::map<std::string, MaterialPtr> materials_;
};

}  // namespace pindora
