/*
 * Builds triangle meshes on the CPU, either generated from a primitive's name or unpacked from a
 * mesh's arrays, and keeps their GL buffers for reuse. Both kinds pass through MeshData, eight
 * floats a vertex, which upload() turns into a vertex array and a bounding box. Primitives are
 * cached by name until the destructor runs; other meshes are cached by address with a weak
 * pointer, and collect() frees those whose mesh is gone. Uploading, collecting and destroying make
 * GL calls, so they need the context to be current.
 */
#include "backend/GlMeshes.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace pindora {

void MeshData::vertex(Vec3 p, Vec3 n, Vec2 uv) {
  vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
}

void MeshData::triangle(uint32_t a, uint32_t b, uint32_t c) {
  indices.insert(indices.end(), {a, b, c});
}

// A grid on one face: origin corner, two edge vectors, normal, and the grid
// lines as fractions of the edges from 0 to 1.
static void face(MeshData& d, Vec3 origin, Vec3 du, Vec3 dv, Vec3 n,
                 const std::vector<float>& lines) {
  // Indices count from the vertices already there, so several faces can share one MeshData.
  const uint32_t base = d.count();
  const uint32_t k = static_cast<uint32_t>(lines.size());
  for (float v : lines) {
    for (float u : lines) d.vertex(origin + du * u + dv * v, n, {u, v});
  }
  // Written as j + 1 < k because k is unsigned: with no lines, k - 1 would wrap round to a huge
  // count.
  for (uint32_t j = 0; j + 1 < k; ++j) {
    for (uint32_t i = 0; i + 1 < k; ++i) {
      // The cell's first corner; a + 1 is the next along du and a + k the next along dv. With k =
      // 2 and base 0 the one cell gives triangles 0, 1, 3 and 0, 3, 2.
      uint32_t a = base + j * k + i;
      d.triangle(a, a + 1, a + k + 1);
      d.triangle(a, a + k + 1, a + k);
    }
  }
}

static std::vector<float> evenLines(int steps) {
  std::vector<float> lines;
  for (int i = 0; i <= steps; ++i) lines.push_back(static_cast<float>(i) / steps);
  return lines;
}

static void face(MeshData& d, Vec3 origin, Vec3 du, Vec3 dv, Vec3 n, int steps) {
  face(d, origin, du, dv, n, evenLines(steps));
}

// Each face adds its own corners, so a plain cube has 24 vertices rather than 8 and its normals
// stay sharp at the edges. In all six, du cross dv points against the normal; keep that when
// changing one, or its winding will differ from the others.
static void box(MeshData& d, const std::vector<float>& lines) {
  const float h = 0.5f;
  face(d, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, lines);  // front, seen from -z
  face(d, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, lines);
  face(d, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, lines);
  face(d, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, lines);
  face(d, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, lines);
  face(d, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, lines);
}

// A box whose edges are rounded: each vertex of a split cube is pulled onto
// the rounded surface around an inner box. The cube is split as a 16-step
// grid would be near its edges, where the surface bends, and not at all
// across the flat middle of each face, which the pulled grid leaves flat: the
// same surface from a tenth of the triangles.
static void roundedBox(MeshData& d) {
  const float radius = 0.12f, inner = 0.5f - radius;
  const int steps = 16;
  std::vector<float> lines;
  for (int i = 0; i <= steps; ++i) {
    float u = static_cast<float>(i) / steps;
    // Keep a grid line unless both neighbours lie in the flat middle too.
    auto flat = [&](int j) { return std::fabs(static_cast<float>(j) / steps - 0.5f) <= inner; };
    if (i == 0 || i == steps || !(flat(i - 1) && flat(i) && flat(i + 1))) lines.push_back(u);
  }
  box(d, lines);
  for (size_t i = 0; i < d.vertices.size(); i += 8) {
    Vec3 p(d.vertices[i], d.vertices[i + 1], d.vertices[i + 2]);
    // c is the nearest point of the inner box. Each vertex starts on the cube's surface, at 0.5 on
    // some axis, so p - c is at least 0.12 long and can be normalized. The corner (-0.5, -0.5,
    // -0.5) has c at -0.38 on each axis and moves to about -0.449; a vertex over the flat middle
    // stays where it was.
    Vec3 c = glm::clamp(p, Vec3(-inner), Vec3(inner));
    Vec3 n = glm::normalize(p - c);
    Vec3 q = c + n * radius;
    float* v = &d.vertices[i];
    v[0] = q.x, v[1] = q.y, v[2] = q.z, v[3] = n.x, v[4] = n.y, v[5] = n.z;
  }
}

static void sphere(MeshData& d) {
  const int rings = 24, segments = 40;
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * r / rings;  // from the bottom pole
    // The last column repeats the first one's positions with u = 1 instead of 0; shared vertices
    // would squeeze the whole texture backwards into the last segment. This makes 25 * 41 = 1025
    // vertices.
    for (int s = 0; s <= segments; ++s) {
      float theta = 2 * kPi * s / segments;
      Vec3 n(-std::sin(phi) * std::sin(theta), -std::cos(phi), -std::sin(phi) * std::cos(theta));
      d.vertex(n * 0.5f, n, {static_cast<float>(s) / segments, static_cast<float>(r) / rings});
    }
  }
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // One ring is 41 vertices, so r = 1, s = 2 gives a = 43 and b = 84 right above it. The
      // indices have no base: the mesh must be empty on entry, as makePrimitive() ensures.
      uint32_t a = r * (segments + 1) + s, b = a + segments + 1;
      d.triangle(a, a + 1, b + 1);
      d.triangle(a, b + 1, b);
    }
  }
}

static void cylinder(MeshData& d) {
  const int segments = 40;
  for (int s = 0; s <= segments; ++s) {
    float theta = 2 * kPi * s / segments;
    Vec3 n(std::sin(theta), 0, -std::cos(theta));
    float u = static_cast<float>(s) / segments;
    d.vertex(n * 0.5f + Vec3(0, -1, 0), n, {u, 0});
    d.vertex(n * 0.5f + Vec3(0, 1, 0), n, {u, 1});
  }
  for (int s = 0; s < segments; ++s) {
    // The side is stored as bottom and top pairs from vertex 0, so this too needs an empty mesh.
    uint32_t a = s * 2;
    d.triangle(a, a + 1, a + 3);
    d.triangle(a, a + 3, a + 2);
  }
  // The caps get vertices of their own, since their normals point along y while the side's point
  // outwards. Each is a fan of a centre and 41 rim points; the first centre is vertex 82, after
  // the side's 41 pairs.
  for (float y : {-1.0f, 1.0f}) {
    uint32_t centre = d.count();
    d.vertex({0, y, 0}, {0, y, 0}, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
      float theta = 2 * kPi * s / segments;
      Vec2 c(std::sin(theta), -std::cos(theta));
      d.vertex({c.x * 0.5f, y, c.y * 0.5f}, {0, y, 0}, c * 0.5f + Vec2(0.5f));
    }
    for (int s = 0; s < segments; ++s) d.triangle(centre, centre + 1 + s, centre + 2 + s);
  }
}

// The same layout feeds makePrimitive() and the flat fields of Buffers, so the drawn face and its
// texture mapping cannot drift apart. For an unknown name out is left as it was.
bool flatLayout(const std::string& name, FlatLayout& out) {
  if (name == "quad") {
    out = {{-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1};
  } else if (name == "plane") {
    out = {{-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0}, 10};
  } else {
    return false;
  }
  return true;
}

bool makePrimitive(const std::string& name, MeshData& d) {
  // Cleared first, so an unknown name leaves an empty mesh, which primitive() stores as having
  // nothing to draw.
  d = {};
  FlatLayout f;
  if (flatLayout(name, f)) {
    face(d, f.origin, f.u, f.v, f.normal, f.steps);
  } else if (name == "cube") {
    box(d, evenLines(1));
  } else if (name == "roundedbox") {
    roundedBox(d);
  } else if (name == "sphere") {
    sphere(d);
  } else if (name == "cylinder") {
    cylinder(d);
  } else {
    return false;
  }
  return true;
}

MeshData fromArrays(const Mesh& m) {
  MeshData d;
  size_t n = m.positions.size() / 3;
  // Normals and texture coordinates are used only when there is exactly one per position;
  // otherwise the whole array is ignored.
  bool haveNormals = m.normals.size() == n * 3;
  bool haveUvs = m.uvs.size() == n * 2;
  for (size_t i = 0; i < n; ++i) {
    Vec3 p(m.positions[i * 3], m.positions[i * 3 + 1], m.positions[i * 3 + 2]);
    Vec3 nrm(0, 1, 0);
    if (haveNormals) {
      nrm = Vec3(m.normals[i * 3], m.normals[i * 3 + 1], m.normals[i * 3 + 2]);
    } else {
      // Rounds down to the first vertex of the triangle: vertices 3, 4 and 5 all give t = 3 and so
      // share one normal. Leftover vertices that make no full triangle, and triangles without
      // area, keep the upward normal.
      size_t t = i / 3 * 3;
      if (t + 2 < n) {
        Vec3 a(m.positions[t * 3], m.positions[t * 3 + 1], m.positions[t * 3 + 2]);
        Vec3 b(m.positions[t * 3 + 3], m.positions[t * 3 + 4], m.positions[t * 3 + 5]);
        Vec3 c(m.positions[t * 3 + 6], m.positions[t * 3 + 7], m.positions[t * 3 + 8]);
        Vec3 cr = glm::cross(b - a, c - a);
        if (glm::length(cr) > 0) nrm = glm::normalize(cr);
      }
    }
    Vec2 uv = haveUvs ? Vec2(m.uvs[i * 2], m.uvs[i * 2 + 1]) : Vec2(0);
    d.vertex(p, nrm, uv);
    d.indices.push_back(static_cast<uint32_t>(i));
  }
  return d;
}

GlMeshes::~GlMeshes() {
  for (auto& [n, b] : primitives_) release(b);
  for (auto& [p, e] : meshes_) release(e.buffers);
}

GlMeshes::Buffers GlMeshes::upload(const MeshData& d) {
  Buffers b;
  glGenVertexArrays(1, &b.vao);
  // Bound before the buffers because the vertex array records the element buffer and the attribute
  // pointers set while it is bound.
  glBindVertexArray(b.vao);
  glGenBuffers(1, &b.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
  glBufferData(GL_ARRAY_BUFFER, d.vertices.size() * sizeof(float), d.vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &b.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, d.indices.size() * sizeof(uint32_t), d.indices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  // Locations 0, 1 and 2 are those GlProgram::build() gives to aPos, aNormal and aUv; the two must
  // change together. In bytes, a vertex is 32 long, with the normal at 12 and the texture
  // coordinate at 24.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);
  b.indexCount = static_cast<GLsizei>(d.indices.size());
  for (uint32_t i = 0; i < d.count(); ++i) {
    const Vec3 p(d.vertices[i * 8], d.vertices[i * 8 + 1], d.vertices[i * 8 + 2]);
    // The first vertex starts the box; starting from the zero defaults would stretch it to the
    // origin.
    b.low = i ? glm::min(b.low, p) : p;
    b.high = i ? glm::max(b.high, p) : p;
  }
  return b;
}

void GlMeshes::release(Buffers& b) {
  if (b.vao) glDeleteVertexArrays(1, &b.vao);
  if (b.vbo) glDeleteBuffers(1, &b.vbo);
  if (b.ibo) glDeleteBuffers(1, &b.ibo);
  // Zeroing the names makes a second release do nothing.
  b = {};
}

const GlMeshes::Buffers* GlMeshes::primitive(const std::string& name) {
  auto it = primitives_.find(name);
  if (it == primitives_.end()) {
    MeshData d;
    if (!makePrimitive(name, d)) {
      logWarning("mesh '" + name + "' is not a known primitive; it is not drawn");
    }
    // A name that failed is stored too, with empty buffers, so the warning comes once per name and
    // not every frame. Pointers into a std::map stay valid when other entries are added.
    it = primitives_.emplace(name, d.indices.empty() ? Buffers{} : upload(d)).first;
    FlatLayout f;
    if (flatLayout(name, f)) {
      Buffers& b = it->second;
      b.flat = true;
      b.origin = f.origin;
      b.u = f.u;
      b.v = f.v;
    }
  }
  return it->second.indexCount ? &it->second : nullptr;
}

const GlMeshes::Buffers* GlMeshes::get(const MeshPtr& mesh) {
  if (mesh->primitive) return primitive(mesh->name);
  auto it = meshes_.find(mesh.get());
  // A new mesh can be allocated at the address of a dead one. The weak pointer then no longer
  // locks to this mesh, and the stale buffers are released and rebuilt. Changing the arrays of a
  // live mesh does not cause a rebuild.
  if (it == meshes_.end() || it->second.mesh.lock() != mesh) {
    if (it != meshes_.end()) release(it->second.buffers);
    MeshData d = fromArrays(*mesh);
    Entry e{mesh, d.indices.empty() ? Buffers{} : upload(d)};
    it = meshes_.insert_or_assign(mesh.get(), e).first;
  }
  return it->second.buffers.indexCount ? &it->second.buffers : nullptr;
}

// A draw list that holds a mesh as owner keeps it from expiring, so the vertex array it names is
// not deleted here while that list exists.
void GlMeshes::collect() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.mesh.expired()) {
      release(it->second.buffers);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace pindora
