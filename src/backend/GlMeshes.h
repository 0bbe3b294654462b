#pragma once
// Vertex buffers for the primitive meshes (made here in code) and for OBJ
// meshes from content.

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"

namespace pindora {

// Interleaved position (3), normal (3) and texture coordinate (2).
struct MeshData {
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  void vertex(Vec3 p, Vec3 n, Vec2 uv);
  void triangle(uint32_t a, uint32_t b, uint32_t c);
  uint32_t count() const { return static_cast<uint32_t>(vertices.size() / 8); }
};

// The primitives in the engine's sizes: "plane" 10 x 10 in x-z facing +y,
// "quad" 1 x 1 in x-y facing -z, "cube" and "roundedbox" 1 x 1 x 1,
// "sphere" of diameter 1, "cylinder" of diameter 1 and height 2 along y.
// Returns false for an unknown name.
bool makePrimitive(const std::string& name, MeshData& out);
// The flat primitives ("quad", "plane"): a face of steps x steps cells at
// origin + u * s + v * t for texture coordinates (s, t).
struct FlatLayout {
  Vec3 origin, u, v, normal;
  int steps;
};
bool flatLayout(const std::string& name, FlatLayout& out);
// Triangles from an OBJ mesh's arrays; normals are made flat when missing.
MeshData fromArrays(const Mesh& mesh);

class GlMeshes {
 public:
  struct Buffers {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei indexCount = 0;
    // The box around the vertices, in the mesh's own space.
    Vec3 low{0}, high{0};
    // For a flat mesh whose position follows its texture coordinates,
    // origin + (u, v) along u and v; null otherwise.
    bool flat = false;
    Vec3 origin{0}, u{0}, v{0};
  };

  GlMeshes() = default;
  ~GlMeshes();
  GlMeshes(const GlMeshes&) = delete;
  GlMeshes& operator=(const GlMeshes&) = delete;

  // Null when the mesh has nothing to draw.
  const Buffers* get(const MeshPtr& mesh);
  const Buffers* primitive(const std::string& name);
  void collect();

 private:
  static Buffers upload(const MeshData& d);
  static void release(Buffers& b);
  std::map<std::string, Buffers> primitives_;
  struct Entry {
    std::weak_ptr<Mesh> mesh;
    Buffers buffers;
  };
  std::map<const Mesh*, Entry> meshes_;
};

}  // namespace pindora
