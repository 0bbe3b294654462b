#include "backend/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "backend/Damage.h"
#include "backend/Shaders.h"
#include "backend/UiRenderer.h"
#include "platform/log.h"

namespace pindora {

ShaderMode shaderModeFor(const std::string& name, bool* known) {
  if (known) *known = true;
  if (name == "Default" || name.empty()) return ShaderMode::Default;
  if (name == "Strip") return ShaderMode::Strip;
  if (name == "GalleryPicture") return ShaderMode::GalleryPicture;
  if (name == "Gray") return ShaderMode::Gray;
  if (name == "Unlit") return ShaderMode::Unlit;
  if (known) *known = false;
  return ShaderMode::Default;
}

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
  releaseBuffers();
}

bool GlRenderer::init(bool gles, std::string* error) {
  textures_ = std::make_unique<GlTextures>();
  meshes_ = std::make_unique<GlMeshes>();
  text_ = std::make_unique<TextCache>();
  ui_ = std::make_unique<UiRenderer>(*textures_, *text_);
  gles_ = gles;
  // The plain kind is built now, so a driver that cannot build the shader
  // says so at start; the others on first use.
  if (!worldProgram(ShaderMode::Default, false, false, true, false, error)) return false;
  if (!ui_->init(gles, error)) return false;
  return true;
}

GlRenderer::WorldProgram* GlRenderer::worldProgram(ShaderMode mode, bool lit, bool outline,
                                                   bool textured, bool ortho, std::string* error) {
  // An outline is one colour whatever its mesh's material; the other modes
  // read their textures anyway.
  if (mode != ShaderMode::Default && mode != ShaderMode::Gray && mode != ShaderMode::Unlit) {
    textured = true;
  }
  ortho = ortho && lit;
  const int key =
      outline ? -1 : ((static_cast<int>(mode) * 2 + (lit ? 1 : 0)) * 2 + textured) * 2 + ortho;
  auto it = worlds_.find(key);
  if (it != worlds_.end()) return it->second.get();
  const std::string defines = "#define MODE " + std::to_string(static_cast<int>(mode)) +
                              "\n#define LIT " + (lit ? "1" : "0") + "\n#define ORTHO " +
                              (ortho ? "1" : "0") + "\n#define OUTLINE " + (outline ? "1" : "0") +
                              "\n#define TEXTURED " + (textured ? "1" : "0") + "\n";
  auto w = std::make_unique<WorldProgram>();
  const std::string fragment = defines + shaders::kWorldFragment;
  if (!w->program.build(shaders::kWorldVertex, fragment.c_str(), gles_, error)) {
    // Kept as failed: every draw of the kind asks again, every frame.
    worlds_.emplace(key, nullptr);
    return nullptr;
  }
  const GlProgram& p = w->program;
  w->u = {p.location("uModel"),     p.location("uViewProj"),    p.location("uNormalMat"),
          p.location("uUvRect"),    p.location("uOutline"),     p.location("uOutlineWidth"),
          p.location("uViewport"),  p.location("uCentreClip"),  p.location("uMainTex"),
          p.location("uSecondTex"), p.location("uLineTex"),     p.location("uColour"),
          p.location("uLightDir"),  p.location("uLightColour"), p.location("uAmbient"),
          p.location("uCamPos"),    p.location("uCamForward")};
  return worlds_.emplace(key, std::move(w)).first->second.get();
}

void GlRenderer::useWorld(ShaderMode mode, bool lit, bool outline, bool textured) {
  std::string error;
  WorldProgram* w = worldProgram(mode, lit, outline, textured, view_.ortho, &error);
  if (!w) {
    if (!warnedKind_)
      logWarning("a shader kind does not build, drawn with the plain one: " + error);
    warnedKind_ = true;
    w = worldProgram(ShaderMode::Default, false, false, true, false, &error);
  }
  if (w == world_) return;
  world_ = w;
  u_ = w->u;
  out_->program(w->program.id());
  // Uniforms belong to their program: each kind gets the camera's once a pass.
  if (w->pass == pass_) return;
  w->pass = pass_;
  const View& v = view_;
  DrawList& out = *out_;
  out.uniform(u_.viewProj, v.viewProj);
  out.uniform(u_.viewport, Vec2(v.width, v.height));
  out.uniform(u_.camPos, v.position);
  out.uniform(u_.camForward, v.forward);
  out.uniform(u_.lightDir, light_.direction);
  out.uniform(u_.lightColour, light_.colour);
  out.uniform(u_.ambient, light_.ambient);
  out.uniform(u_.mainTex, 0);
  out.uniform(u_.secondTex, 1);
  out.uniform(u_.lineTex, 2);
}

void GlRenderer::warnShader(const std::string& name) {
  if (warnedShaders_.insert(name).second) {
    logWarning("shader '" + name + "' is not known; drawing with the default shader");
  }
}

void GlRenderer::bindTexture(int unit, const TexturePtr& t, GLuint fallback) {
  if (t) {
    out_->texture(unit, t);
  } else {
    out_->texture(unit, fallback);
  }
}

void GlRenderer::bindMesh(const GlMeshes::Buffers& b, const MeshPtr& owner) {
  // A primitive's buffers live as long as the renderer; an OBJ mesh's go
  // with the mesh.
  out_->vertexArray(b.vao, owner && !owner->primitive ? owner : nullptr);
}

ShaderMode GlRenderer::modeOf(const Material* m) {
  if (!m) return ShaderMode::Default;
  bool known = true;
  const ShaderMode mode = shaderModeFor(m->shader, &known);
  if (!known) warnShader(m->shader);
  return mode;
}

void GlRenderer::setMaterial(const Material* m, const Colour& tint,
                             const TexturePtr& mainOverride) {
  Colour c = tint;
  if (m) {
    c = {m->colour.r * tint.r, m->colour.g * tint.g, m->colour.b * tint.b, m->colour.a * tint.a};
  }
  c.a = std::clamp(c.a, 0.0f, 1.0f);
  DrawList& out = *out_;
  out.uniform(u_.colour, c);
  bindTexture(0, mainOverride ? mainOverride : (m ? m->texture("_MainTex") : nullptr),
              textures_->white());
  bindTexture(1, m ? m->texture("_SecondTex") : nullptr, textures_->white());
  bindTexture(2, m ? m->texture("_LineTex") : nullptr, textures_->clear());
}

static glm::mat3 normalMatrix(const Mat4& model) {
  return glm::transpose(glm::inverse(glm::mat3(model)));
}

// The pixels the buffers' vertices may land on through toClip, grown by
// grow pixels, in a view of v's size.
static Rect boundsOf(const GlMeshes::Buffers& b, const Mat4& toClip, int width, int height,
                     float grow) {
  const Vec3 l = b.low, h = b.high;
  const Vec3 corners[] = {{l.x, l.y, l.z}, {h.x, l.y, l.z}, {l.x, h.y, l.z}, {h.x, h.y, l.z},
                          {l.x, l.y, h.z}, {h.x, l.y, h.z}, {l.x, h.y, h.z}, {h.x, h.y, h.z}};
  return Damage::project(toClip, corners, width, height, grow);
}

// The texture units whose texture a mode samples at the mesh's own
// coordinates (the strip reads its second texture along one row only).
static uint32_t unitsAtUv(ShaderMode mode) {
  return mode == ShaderMode::GalleryPicture ? 0b111u : 0b1u;
}

// A flat mesh's vertex coordinates (s, t, 0, 1) to its own space.
static bool flatFace(const GlMeshes::Buffers& b, Mat4& out) {
  if (!b.flat) return false;
  out = Mat4(1);
  out[0] = Vec4(b.u, 0);
  out[1] = Vec4(b.v, 0);
  out[2] = Vec4(0);
  out[3] = Vec4(b.origin, 1);
  return true;
}

// Tells the list where the draw that follows can write and, for a flat
// mesh, how its texture coordinates land on the screen.
static void markDraw(DrawList& out, const GlMeshes::Buffers& b, const Mat4& toClip, int width,
                     int height, float grow, Vec4 uvRect, uint32_t units) {
  out.bounds(boundsOf(b, toClip, width, height, grow));
  Mat4 uv, face;
  if (!units || !Damage::fromUv(uvRect, uv) || !flatFace(b, face)) return;
  out.uvMap(units, toClip * face * uv);
}

// Whether every fragment of the material comes out with alpha 1, so blending
// it changes nothing: a colour's alpha of 1 times a main texture without an
// alpha channel (or none), in a mode that keeps that alpha.
static bool writesOpaque(const Material* m) {
  if (!m) return true;
  if (m->colour.a < 1.0f) return false;
  ShaderMode mode = shaderModeFor(m->shader);
  if (mode != ShaderMode::Default && mode != ShaderMode::Gray && mode != ShaderMode::Unlit) {
    return false;
  }
  const TexturePtr& main = m->texture("_MainTex");
  return !main || main->format() == TextureFormat::RGB8;
}

void GlRenderer::drawMesh(const MeshRenderer& r, const View& v, bool opaquePass) {
  const GlMeshes::Buffers* b = meshes_->get(r.mesh);
  if (!b) return;
  Mat4 model = r.object().localToWorld();
  const ShaderMode mode = modeOf(r.material.get());
  // Without a main texture the white one stands in: multiplying by it
  // changes nothing, so the shader need not read it.
  const bool textured = r.material && r.material->texture("_MainTex");
  useWorld(mode, r.lit && mode != ShaderMode::Unlit, false, textured);
  out_->uniform(u_.model, model);
  out_->uniform(u_.normalMat, normalMatrix(model));
  out_->uniform(u_.uvRect, Vec4(0, 0, 1, 1));
  out_->uniform(u_.outline, 0);
  setMaterial(r.material.get(), Colour::white(), nullptr);
  bindMesh(*b, r.mesh);
  markDraw(*out_, *b, v.viewProj * model, v.width, v.height, Damage::kMargin, Vec4(0, 0, 1, 1),
           unitsAtUv(mode));
  // A software rasteriser pays for blending with a read of every pixel.
  const bool unblended = opaquePass && writesOpaque(r.material.get());
  if (unblended) out_->enable(GL_BLEND, false);
  out_->drawTriangles(b->indexCount);
  if (unblended) out_->enable(GL_BLEND, true);
}

void GlRenderer::drawOutline(const MeshRenderer& r, const Outline& o, const View& v) {
  const GlMeshes::Buffers* b = meshes_->get(r.mesh);
  if (!b || o.colour.a <= 0.001f || o.width <= 0) return;
  Mat4 model = r.object().localToWorld();
  useWorld(ShaderMode::Default, false, true);
  out_->uniform(u_.model, model);
  out_->uniform(u_.normalMat, normalMatrix(model));
  out_->uniform(u_.uvRect, Vec4(0, 0, 1, 1));
  DrawList& out = *out_;
  bindMesh(*b, r.mesh);
  // Mark the silhouette in the stencil, then draw the grown mesh around it.
  // Marks of earlier outlines hold other values and count as unmarked.
  out.enable(GL_STENCIL_TEST, true);
  if (++stencilRef_ > 255) {
    out.clear(GL_STENCIL_BUFFER_BIT);
    stencilRef_ = 1;
  }
  const GLint ref = stencilRef_;
  out.stencilFunc(GL_ALWAYS, ref, 0xff);
  out.stencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  out.colourMask(false);
  out.enable(GL_DEPTH_TEST, false);
  out.uniform(u_.outline, 0);
  const Mat4 toClip = v.viewProj * model;
  out.bounds(boundsOf(*b, toClip, v.width, v.height, Damage::kMargin));
  out.drawTriangles(b->indexCount);
  out.colourMask(true);
  out.enable(GL_DEPTH_TEST, true);
  out.stencilFunc(GL_NOTEQUAL, ref, 0xff);
  out.stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  out_->uniform(u_.outline, 1);
  const float width = o.width * std::max(1.0f, v.height / 720.0f);
  out_->uniform(u_.outlineWidth, width);
  out_->uniform(u_.centreClip, v.viewProj * model * Vec4(r.mesh->bounds.center, 1));
  Colour c = o.colour;
  c.a = std::clamp(c.a, 0.0f, 1.0f);
  out.uniform(u_.colour, c);
  // The band is pushed out by its width in pixels around the silhouette.
  out.bounds(boundsOf(*b, toClip, v.width, v.height, width + Damage::kMargin));
  out.drawTriangles(b->indexCount);
  out.uniform(u_.outline, 0);
  out.enable(GL_STENCIL_TEST, false);
}

Rect GlRenderer::visibleTexels(const TexturePtr& t) {
  const Rect all{0, 0, t->width(), t->height()};
  // The bytes must be those the GPU will show: none written since the last
  // upload, none read back from a camera's drawing this frame.
  if (t->format() != TextureFormat::RGBA8 || t->changedSinceUpload() ||
      std::find(targets_.begin(), targets_.end(), t.get()) != targets_.end()) {
    visible_.erase(t.get());
    return all;
  }
  Visible& v = visible_[t.get()];
  if (v.texture.lock() == t && v.version == t->uploadVersion()) return v.rect;
  const uint8_t* px = static_cast<const Texture&>(*t).data();
  const int w = t->width(), h = t->height();
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = px + static_cast<size_t>(y) * w * 4 + 3;
    int first = 0;
    while (first < w && row[first * 4] == 0) ++first;
    if (first == w) continue;
    int last = w - 1;
    while (row[last * 4] == 0) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, y);
    y1 = y;
  }
  v.texture = t;
  v.version = t->uploadVersion();
  v.rect = x1 < 0 ? Rect{} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return v.rect;
}

void GlRenderer::drawSprite(const SpriteRenderer& r, const View& v) {
  const Sprite& s = *r.sprite;
  if (!s.texture) return;
  // Blended at alpha 0 it leaves every pixel as it was (a faded-out overlay).
  if (r.colour.a * (r.material ? r.material->colour.a : 1.0f) <= 0) return;
  const GlMeshes::Buffers* b = meshes_->primitive("quad");
  Vec2 size = r.worldSize();
  Mat4 model = glm::scale(r.object().localToWorld(), Vec3(size.x, size.y, 1));
  float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
  Vec4 uv(s.rect.x / tw, s.rect.y / th, s.rect.width / tw, s.rect.height / th);
  if (r.flipX) uv = Vec4(uv.x + uv.z, uv.y, -uv.z, uv.w);
  if (r.flipY) uv = Vec4(uv.x, uv.y + uv.w, uv.z, -uv.w);
  const ShaderMode mode = modeOf(r.material.get());
  // In these modes a texel of alpha 0 comes out at alpha 0 and leaves the
  // pixel under it as it was: only the part around the visible texels
  // needs drawing (one texel more, for the filtering).
  Rect shown;
  if (mode == ShaderMode::Default || mode == ShaderMode::Gray || mode == ShaderMode::Unlit) {
    const Rect seen = visibleTexels(s.texture).intersected(s.rect);
    if (seen.empty()) return;
    if (seen != s.rect && partial_) {
      shown = {seen.x - 1, seen.y - 1, seen.width + 2, seen.height + 2};
    }
  }
  useWorld(mode, false, false);
  out_->uniform(u_.model, model);
  out_->uniform(u_.normalMat, normalMatrix(model));
  out_->uniform(u_.uvRect, uv);
  out_->uniform(u_.outline, 0);
  setMaterial(r.material.get(), r.colour, s.texture);
  bindMesh(*b, nullptr);
  const Mat4 toClip = v.viewProj * model;
  markDraw(*out_, *b, toClip, v.width, v.height, Damage::kMargin, uv, unitsAtUv(mode));
  Mat4 fromUv, face;
  if (!shown.empty() && Damage::fromUv(uv, fromUv) && flatFace(*b, face)) {
    out_->clip(Damage::projectTexels(toClip * face * fromUv, shown, s.texture->width(),
                                     s.texture->height(), v.width, v.height));
  }
  out_->drawTriangles(b->indexCount);
}

void GlRenderer::drawTextMesh(const TextMesh& t, const View& v) {
  if (t.text.empty() || t.colour.a <= 0.001f) return;
  // Drawn big and scaled down, so prices stay sharp when the camera is near.
  const int px = 64;
  std::string font = t.font ? t.font->path : "";
  const TextCache::Entry* e = text_->get(font, font.empty(), px, t.text, 0, t.alignment);
  if (!e || e->lineHeight <= 0) return;
  float h = t.characterSize * e->height / e->lineHeight;
  float w = h * e->width / std::max(1, e->height);
  float x = t.alignment == 0 ? w * 0.5f : t.alignment == 2 ? -w * 0.5f : 0.0f;
  Mat4 model = glm::translate(t.object().localToWorld(), Vec3(x, 0, 0));
  model = glm::scale(model, Vec3(w, h, 1));
  const GlMeshes::Buffers* b = meshes_->primitive("quad");
  useWorld(ShaderMode::Text, false, false);
  out_->uniform(u_.model, model);
  out_->uniform(u_.normalMat, normalMatrix(model));
  out_->uniform(u_.uvRect, Vec4(0, 1, 1, -1));
  out_->uniform(u_.outline, 0);
  Colour c = t.colour;
  c.a = std::clamp(c.a, 0.0f, 1.0f);
  out_->uniform(u_.colour, c);
  out_->texture(0, e->texture, e->serial);
  bindMesh(*b, nullptr);
  out_->bounds(boundsOf(*b, v.viewProj * model, v.width, v.height, Damage::kMargin));
  out_->drawTriangles(b->indexCount);
}

void GlRenderer::drawBackground(const Colour& bg, int width, int height) {
  // A soft vertical wash around the camera's colour instead of a flat fill.
  auto shade = [&](float k) {
    return Colour{std::clamp(bg.r * k, 0.0f, 1.0f), std::clamp(bg.g * k, 0.0f, 1.0f),
                  std::clamp(bg.b * k, 0.0f, 1.0f), 1};
  };
  Colour top = blend(bg, Colour::white(), 0.35f);
  top.a = 1;
  ui_->gradient(*out_, top, shade(0.9f), width, height);
}

// The opaque mesh that hides the whole view by itself, if there is one: a
// flat primitive (a plane or a quad) of an opaque material that spans the
// screen in front of the far plane. The background under it would never
// show. Its index in opaque, or -1.
int GlRenderer::viewCover(const std::vector<Item>& opaque, const View& v) const {
  for (size_t k = 0; k < opaque.size(); ++k) {
    auto* r = static_cast<MeshRenderer*>(opaque[k].c);
    if (!r->mesh->primitive || !writesOpaque(r->material.get())) continue;
    std::array<Vec3, 4> corners;
    if (r->mesh->name == "plane") {
      corners = {Vec3(-5, 0, -5), Vec3(5, 0, -5), Vec3(5, 0, 5), Vec3(-5, 0, 5)};
    } else if (r->mesh->name == "quad") {
      corners = {Vec3(-0.5f, -0.5f, 0), Vec3(0.5f, -0.5f, 0), Vec3(0.5f, 0.5f, 0),
                 Vec3(-0.5f, 0.5f, 0)};
    } else {
      continue;
    }
    const Mat4 m = v.viewProj * r->object().localToWorld();
    std::array<Vec2, 4> p;
    bool inside = true;
    for (int i = 0; i < 4 && inside; ++i) {
      const Vec4 c = m * Vec4(corners[i], 1);
      // Clipped by the near or far plane: leave it to the depth test.
      inside = c.w > 0 && c.z > -c.w && c.z < c.w;
      p[i] = Vec2(c) / c.w;
    }
    if (!inside) continue;
    // The convex outline must hold every corner of the screen, with a margin
    // for the rasteriser's rounding.
    float turn = 0;
    bool all = true;
    for (Vec2 s : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
      for (int i = 0; i < 4 && all; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % 4];
        const Vec2 e = b - a;
        const float len = glm::length(e);
        if (len <= 0) {
          all = false;
          break;
        }
        const float cross = (e.x * (s.y - a.y) - e.y * (s.x - a.x)) / len;
        if (turn == 0) turn = cross > 0 ? 1.0f : -1.0f;
        all = cross * turn > 0.01f;
      }
    }
    if (all) return static_cast<int>(k);
  }
  return -1;
}

GlRenderer::View GlRenderer::viewOf(const Camera& cam, int width, int height) const {
  const Object& co = cam.object();
  View v;
  v.position = co.position();
  v.forward = co.forward();
  v.ortho = cam.orthographic;
  v.width = width;
  v.height = height;
  float aspect = static_cast<float>(width) / std::max(1, height);
  // The scene is left-handed with the camera looking along +z: the LH
  // projections map that straight to GL's clip space.
  Mat4 view = glm::inverse(glm::translate(Mat4(1), v.position) * glm::mat4_cast(co.rotation()));
  const float half = cam.orthographicSizeFor(aspect);
  Mat4 proj = cam.orthographic ? glm::orthoLH_NO(-half * aspect, half * aspect, -half, half,
                                                 cam.nearClip, cam.farClip)
                               : glm::perspectiveLH_NO(glm::radians(cam.fieldOfViewFor(aspect)),
                                                       aspect, cam.nearClip, cam.farClip);
  v.viewProj = proj * view;
  return v;
}

void GlRenderer::collect(Scene& scene, const View& v, std::vector<Item>& opaque,
                         std::vector<Item>& blended) const {
  auto distanceOf = [&](const Object& o) {
    Vec3 d = o.position() - v.position;
    return v.ortho ? glm::dot(d, v.forward) : glm::length(d);
  };
  for (MeshRenderer* r : scene.findComponents<MeshRenderer>()) {
    if (!r->isActiveAndEnabled() || !r->mesh) continue;
    bool transparent = r->material && r->material->colour.a < 0.999f;
    (transparent ? blended : opaque)
        .push_back({r, DrawKind::Mesh, r->sortingOrder, distanceOf(r->object())});
  }
  for (SpriteRenderer* r : scene.findComponents<SpriteRenderer>()) {
    if (!r->isActiveAndEnabled() || !r->sprite) continue;
    blended.push_back({r, DrawKind::Sprite, r->sortingOrder, distanceOf(r->object())});
  }
  for (TextMesh* t : scene.findComponents<TextMesh>()) {
    if (!t->isActiveAndEnabled()) continue;
    blended.push_back({t, DrawKind::Text, 0, distanceOf(t->object())});
  }
  std::stable_sort(opaque.begin(), opaque.end(),
                   [](const Item& a, const Item& b) { return a.order < b.order; });
  std::stable_sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.distance > b.distance;
  });
}

void GlRenderer::beginWorldPass(const View& v) {
  view_ = v;
  ++pass_;
  world_ = nullptr;
}

void GlRenderer::drawItems(const std::vector<Item>& opaque, const std::vector<Item>& blended,
                           const View& v, int cover) {
  DrawList& out = *out_;
  out.enable(GL_DEPTH_TEST, true);
  out.depthFunc(GL_LEQUAL);
  out.enable(GL_CULL_FACE, false);
  out.enable(GL_BLEND, true);
  out.blendAlpha();
  out.depthMask(true);
  // The plane that covers the view lies under what stands on it: drawn after
  // the unblended meshes that follow it, the pixels they hide fail the depth
  // test before they are shaded. Unblended, depth-tested draws give the same
  // picture in any order; drawn with LESS, the plane still loses the ties it
  // lost when drawn first. A blended one would show what is under it, so the
  // plane goes no further than the first of those.
  size_t until = cover < 0 ? 0 : static_cast<size_t>(cover) + 1;
  while (cover >= 0 && until < opaque.size() &&
         writesOpaque(static_cast<MeshRenderer*>(opaque[until].c)->material.get())) {
    ++until;
  }
  const bool moved = cover >= 0 && until > static_cast<size_t>(cover) + 1;
  for (size_t i = 0; i < opaque.size(); ++i) {
    if (moved && static_cast<int>(i) == cover) continue;
    drawMesh(*static_cast<MeshRenderer*>(opaque[i].c), v, true);
    if (moved && i + 1 == until) {
      out.depthFunc(GL_LESS);
      drawMesh(*static_cast<MeshRenderer*>(opaque[cover].c), v, true);
      out.depthFunc(GL_LEQUAL);
    }
  }
  // Outlines after the opaque pass, so what stands in front still hides them.
  out.depthMask(false);
  for (const Item& it : opaque) {
    auto* r = static_cast<MeshRenderer*>(it.c);
    if (auto* o = r->object().get<Outline>(); o && o->isActiveAndEnabled()) drawOutline(*r, *o, v);
  }
  for (const Item& it : blended) {
    switch (it.kind) {
      case DrawKind::Mesh: {
        auto* r = static_cast<MeshRenderer*>(it.c);
        drawMesh(*r, v);
        if (auto* o = r->object().get<Outline>(); o && o->isActiveAndEnabled()) {
          drawOutline(*r, *o, v);
        }
        break;
      }
      case DrawKind::Sprite:
        drawSprite(*static_cast<SpriteRenderer*>(it.c), v);
        break;
      case DrawKind::Text:
        drawTextMesh(*static_cast<TextMesh*>(it.c), v);
        break;
    }
  }
  out.depthMask(true);
}

void GlRenderer::drawCamera(Scene& scene, Camera& cam, int width, int height, bool clearColour,
                            bool toTexture) {
  DrawList& out = *out_;
  const View v = viewOf(cam, width, height);
  std::vector<Item> opaque, blended;
  collect(scene, v, opaque, blended);

  out.viewport(width, height);
  out.depthMask(true);
  const int cover = viewCover(opaque, v);
  if (clearColour) {
    const Colour& bg = cam.background;
    // On the screen the background wash covers every pixel, so the colour
    // need not be cleared first.
    out.clear(toTexture ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                        : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
              {bg.r, bg.g, bg.b, 1});
    if (!toTexture && cover < 0) drawBackground(bg, width, height);
  } else {
    out.clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  stencilRef_ = 0;
  beginWorldPass(v);
  drawItems(opaque, blended, v, cover);
}

void GlRenderer::record(Scene& scene, int width, int height, DrawList& out) {
  out.reset();
  out_ = &out;
  light_ = {glm::normalize(Vec3(0.3f, -0.8f, 0.5f)), Vec3(1), 0.55f};
  for (Light* l : scene.findComponents<Light>()) {
    if (!l->isActiveAndEnabled()) continue;
    light_.direction = glm::normalize(l->object().forward());
    light_.colour = Vec3(l->colour.r, l->colour.g, l->colour.b) * l->intensity;
    light_.ambient = l->ambient;
    break;
  }

  std::vector<Camera*> cams;
  for (Camera* c : scene.findComponents<Camera>()) {
    if (c->isActiveAndEnabled()) cams.push_back(c);
  }
  std::stable_sort(cams.begin(), cams.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  targets_.clear();
  for (Camera* c : cams) {
    if (c->targetTexture) targets_.push_back(c->targetTexture.get());
  }

  // Render-texture cameras first: the screen may show what they drew.
  for (Camera* c : cams) {
    if (!c->targetTexture) continue;
    const TexturePtr& t = c->targetTexture;
    out.target(t);
    drawCamera(scene, *c, t->width(), t->height(), true, true);
    out.readBack(t);
  }
  out.target(nullptr);
  size_t firstUi = 0;
  bool covered = false;
  std::vector<UiElement*> ui = ui_->visible(scene, width, height, firstUi, covered);
  if (covered) {
    // An interface layer hides the world: only the depth and stencil the
    // interface leaves alone need a clear.
    out.viewport(width, height);
    out.depthMask(true);
    out.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else {
    bool first = true;
    for (Camera* c : cams) {
      if (c->targetTexture) continue;
      drawCamera(scene, *c, width, height, first, false);
      first = false;
    }
    if (first) {
      out.viewport(width, height);
      out.depthMask(true);
      out.clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      drawBackground({0.93f, 0.95f, 0.98f, 1}, width, height);
    }
  }
  ui_->draw(out, scene, ui, firstUi, width, height);
  ui_->overlay(out, overlay_, width, height);
  text_->endFrame();
  out_ = nullptr;
}

GLuint GlRenderer::frameBuffer(int width, int height, bool& remade) {
  remade = bufferWidth_ != width || bufferHeight_ != height || bufferSamples_ != samples_;
  if (!remade) return bufferBroken_ ? 0 : samples_ > 1 ? msFbo_ : fbo_;
  bufferWidth_ = width;
  bufferHeight_ = height;
  bufferSamples_ = samples_;
  bufferBroken_ = false;
  const GLsizei samples = samples_ > 1 ? samples_ : 0;
  if (samples_ > 1) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    fbo_ = 0;
  } else if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
  }
  const GLuint fbo = samples_ > 1 ? msFbo_ : fbo_;
  glDeleteRenderbuffers(1, &colour_);
  glDeleteRenderbuffers(1, &depth_);
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // Tried again only at another size.
    logWarning("the offscreen frame cannot be drawn into; drawing straight to the window");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bufferBroken_ = true;
    return 0;
  }
  return fbo;
}

void GlRenderer::run(const DrawList& list, int width, int height) {
  ++frames_;
  bool remade = false;
  GLuint buffer = 0;
  bool kept = intoWindow_ && samples_ <= 1;
  if (kept) {
    remade = windowWidth_ != width || windowHeight_ != height;
    windowWidth_ = width;
    windowHeight_ = height;
  } else {
    buffer = frameBuffer(width, height, remade);
    kept = buffer != 0;
  }
  damage_.clear();
  // The frame is kept between frames, so only what changed is drawn again;
  // when in doubt, all of it.
  wholeFrame_ = !kept || remade || !partial_ || shown_.empty() ||
                !Damage::between(
                    shown_, list, width, height,
                    [this](const TexturePtr& t) { return textures_->sync(t); }, damage_);
  if (wholeFrame_) {
    damage_.assign(1, Rect{0, 0, width, height});
    list.run(*textures_, buffer);
  } else if (!damage_.empty()) {
    glEnable(GL_SCISSOR_TEST);
    for (const Rect& r : damage_) {
      glScissor(r.x, r.y, r.width, r.height);
      list.run(*textures_, buffer, &r);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  shown_ = list;
  if (buffer) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, buffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else if (!kept) {
    // Nothing of the window's content is kept for the next frame.
    shown_.reset();
  }
  if (frames_ % 120 == 0) {
    textures_->collect();
    meshes_->collect();
    std::erase_if(visible_, [](const auto& e) { return e.second.texture.expired(); });
  }
}

void GlRenderer::draw(Scene& scene, int width, int height) {
  record(scene, width, height, scratch_);
  run(scratch_, width, height);
}

void GlRenderer::setDrawsIntoWindow(bool on) {
  if (on == intoWindow_) return;
  intoWindow_ = on;
  windowWidth_ = windowHeight_ = 0;
  // What is kept moves between the offscreen buffer and the window.
  shown_.reset();
}

bool GlRenderer::setSamples(int samples) {
  releaseBuffers();
  if (samples <= 1) return true;
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  if (most < 2) return false;
  samples_ = std::min(samples, static_cast<int>(most));
  glGenFramebuffers(1, &msFbo_);
  return true;
}

void GlRenderer::releaseBuffers() {
  if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  msFbo_ = fbo_ = colour_ = depth_ = 0;
  bufferWidth_ = bufferHeight_ = bufferSamples_ = 0;
  bufferBroken_ = false;
  samples_ = 0;
  shown_.reset();
}

}  // namespace pindora
