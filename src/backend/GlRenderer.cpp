#include "backend/GlRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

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
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(bool gles, std::string* error) {
  textures_ = std::make_unique<GlTextures>();
  meshes_ = std::make_unique<GlMeshes>();
  text_ = std::make_unique<TextCache>();
  ui_ = std::make_unique<UiRenderer>(*textures_, *text_);
  if (!world_.build(shaders::kWorldVertex, shaders::kWorldFragment, gles, error)) return false;
  if (!ui_->init(gles, error)) return false;
  return true;
}

void GlRenderer::warnShader(const std::string& name) {
  if (warnedShaders_.insert(name).second) {
    logWarning("shader '" + name + "' is not known; drawing with the default shader");
  }
}

void GlRenderer::bindTexture(int unit, const TexturePtr& t, GLuint fallback) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, t ? textures_->get(t) : fallback);
}

void GlRenderer::setMaterial(const Material* m, const Colour& tint, bool lit,
                             const TexturePtr& mainOverride) {
  ShaderMode mode = ShaderMode::Default;
  Colour c = tint;
  if (m) {
    bool known = true;
    mode = shaderModeFor(m->shader, &known);
    if (!known) warnShader(m->shader);
    c = {m->colour.r * tint.r, m->colour.g * tint.g, m->colour.b * tint.b, m->colour.a * tint.a};
  }
  c.a = std::clamp(c.a, 0.0f, 1.0f);
  world_.set("uColour", c);
  world_.set("uMode", static_cast<int>(mode));
  world_.set("uLit", lit && mode != ShaderMode::Unlit ? 1 : 0);
  bindTexture(0, mainOverride ? mainOverride : (m ? m->texture("_MainTex") : nullptr),
              textures_->white());
  bindTexture(1, m ? m->texture("_SecondTex") : nullptr, textures_->white());
  bindTexture(2, m ? m->texture("_LineTex") : nullptr, textures_->clear());
}

static glm::mat3 normalMatrix(const Mat4& model) {
  return glm::transpose(glm::inverse(glm::mat3(model)));
}

void GlRenderer::drawMesh(const MeshRenderer& r, const View&) {
  const GlMeshes::Buffers* b = meshes_->get(r.mesh);
  if (!b) return;
  Mat4 model = r.object().localToWorld();
  world_.set("uModel", model);
  world_.set("uNormalMat", normalMatrix(model));
  world_.set("uUvRect", Vec4(0, 0, 1, 1));
  world_.set("uOutline", 0);
  setMaterial(r.material.get(), Colour::white(), r.lit, nullptr);
  glBindVertexArray(b->vao);
  glDrawElements(GL_TRIANGLES, b->indexCount, GL_UNSIGNED_INT, nullptr);
}

void GlRenderer::drawOutline(const MeshRenderer& r, const Outline& o, const View& v) {
  const GlMeshes::Buffers* b = meshes_->get(r.mesh);
  if (!b || o.colour.a <= 0.001f || o.width <= 0) return;
  Mat4 model = r.object().localToWorld();
  world_.set("uModel", model);
  world_.set("uNormalMat", normalMatrix(model));
  world_.set("uUvRect", Vec4(0, 0, 1, 1));
  glBindVertexArray(b->vao);
  // Mark the silhouette in the stencil, then draw the grown mesh around it.
  glEnable(GL_STENCIL_TEST);
  glClear(GL_STENCIL_BUFFER_BIT);
  glStencilFunc(GL_ALWAYS, 1, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  world_.set("uOutline", 0);
  glDrawElements(GL_TRIANGLES, b->indexCount, GL_UNSIGNED_INT, nullptr);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glStencilFunc(GL_NOTEQUAL, 1, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  world_.set("uOutline", 1);
  world_.set("uOutlineWidth", o.width * std::max(1.0f, v.height / 720.0f));
  world_.set("uCentreClip", v.viewProj * model * Vec4(r.mesh->bounds.center, 1));
  Colour c = o.colour;
  c.a = std::clamp(c.a, 0.0f, 1.0f);
  world_.set("uColour", c);
  glDrawElements(GL_TRIANGLES, b->indexCount, GL_UNSIGNED_INT, nullptr);
  world_.set("uOutline", 0);
  glDisable(GL_STENCIL_TEST);
}

void GlRenderer::drawSprite(const SpriteRenderer& r, const View&) {
  const Sprite& s = *r.sprite;
  if (!s.texture) return;
  const GlMeshes::Buffers* b = meshes_->primitive("quad");
  Vec2 size = r.worldSize();
  Mat4 model = glm::scale(r.object().localToWorld(), Vec3(size.x, size.y, 1));
  float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
  Vec4 uv(s.rect.x / tw, s.rect.y / th, s.rect.width / tw, s.rect.height / th);
  if (r.flipX) uv = Vec4(uv.x + uv.z, uv.y, -uv.z, uv.w);
  if (r.flipY) uv = Vec4(uv.x, uv.y + uv.w, uv.z, -uv.w);
  world_.set("uModel", model);
  world_.set("uNormalMat", normalMatrix(model));
  world_.set("uUvRect", uv);
  world_.set("uOutline", 0);
  setMaterial(r.material.get(), r.colour, false, s.texture);
  glBindVertexArray(b->vao);
  glDrawElements(GL_TRIANGLES, b->indexCount, GL_UNSIGNED_INT, nullptr);
}

void GlRenderer::drawTextMesh(const TextMesh& t, const View&) {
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
  world_.set("uModel", model);
  world_.set("uNormalMat", normalMatrix(model));
  world_.set("uUvRect", Vec4(0, 1, 1, -1));
  world_.set("uOutline", 0);
  Colour c = t.colour;
  c.a = std::clamp(c.a, 0.0f, 1.0f);
  world_.set("uColour", c);
  world_.set("uMode", static_cast<int>(ShaderMode::Text));
  world_.set("uLit", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, e->texture);
  glBindVertexArray(b->vao);
  glDrawElements(GL_TRIANGLES, b->indexCount, GL_UNSIGNED_INT, nullptr);
}

void GlRenderer::drawBackground(const Colour& bg, int width, int height) {
  // A soft vertical wash around the camera's colour instead of a flat fill.
  auto shade = [&](float k) {
    return Colour{std::clamp(bg.r * k, 0.0f, 1.0f), std::clamp(bg.g * k, 0.0f, 1.0f),
                  std::clamp(bg.b * k, 0.0f, 1.0f), 1};
  };
  Colour top = blend(bg, Colour::white(), 0.35f);
  top.a = 1;
  ui_->gradient(top, shade(0.9f), width, height);
}

void GlRenderer::drawCamera(Scene& scene, Camera& cam, int width, int height, bool clearColour,
                            bool toTexture) {
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearStencil(0);
  if (clearColour) {
    const Colour& bg = cam.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!toTexture) drawBackground(bg, width, height);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  Object& co = cam.object();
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
  Mat4 proj = cam.orthographic
                  ? glm::orthoLH_NO(-half * aspect, half * aspect, -half, half, cam.nearClip,
                                    cam.farClip)
                  : glm::perspectiveLH_NO(glm::radians(cam.fieldOfViewFor(aspect)), aspect,
                                          cam.nearClip, cam.farClip);
  v.viewProj = proj * view;

  world_.use();
  world_.set("uViewProj", v.viewProj);
  world_.set("uViewport", Vec2(width, height));
  world_.set("uCamPos", v.position);
  world_.set("uCamForward", v.forward);
  world_.set("uOrtho", v.ortho ? 1 : 0);
  world_.set("uLightDir", light_.direction);
  world_.set("uLightColour", light_.colour);
  world_.set("uAmbient", light_.ambient);
  world_.set("uMainTex", 0);
  world_.set("uSecondTex", 1);
  world_.set("uLineTex", 2);

  struct Item {
    Component* c;
    int kind;  // 0 mesh, 1 sprite, 2 text
    int order;
    float distance;
  };
  std::vector<Item> opaque, blended;
  auto distanceOf = [&](const Object& o) {
    Vec3 d = o.position() - v.position;
    return v.ortho ? glm::dot(d, v.forward) : glm::length(d);
  };
  for (MeshRenderer* r : scene.findComponents<MeshRenderer>()) {
    if (!r->isActiveAndEnabled() || !r->mesh) continue;
    bool transparent = r->material && r->material->colour.a < 0.999f;
    (transparent ? blended : opaque).push_back({r, 0, r->sortingOrder, distanceOf(r->object())});
  }
  for (SpriteRenderer* r : scene.findComponents<SpriteRenderer>()) {
    if (!r->isActiveAndEnabled() || !r->sprite) continue;
    blended.push_back({r, 1, r->sortingOrder, distanceOf(r->object())});
  }
  for (TextMesh* t : scene.findComponents<TextMesh>()) {
    if (!t->isActiveAndEnabled()) continue;
    blended.push_back({t, 2, 0, distanceOf(t->object())});
  }
  std::stable_sort(opaque.begin(), opaque.end(),
                   [](const Item& a, const Item& b) { return a.order < b.order; });
  // Sorting order first, then back to front.
  std::stable_sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.distance > b.distance;
  });

  world_.use();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_TRUE);
  for (const Item& it : opaque) drawMesh(*static_cast<MeshRenderer*>(it.c), v);
  // Outlines after the opaque pass, so what stands in front still hides them.
  glDepthMask(GL_FALSE);
  for (const Item& it : opaque) {
    auto* r = static_cast<MeshRenderer*>(it.c);
    if (auto* o = r->object().get<Outline>(); o && o->isActiveAndEnabled()) drawOutline(*r, *o, v);
  }
  for (const Item& it : blended) {
    switch (it.kind) {
      case 0: {
        auto* r = static_cast<MeshRenderer*>(it.c);
        drawMesh(*r, v);
        if (auto* o = r->object().get<Outline>(); o && o->isActiveAndEnabled()) {
          drawOutline(*r, *o, v);
        }
        break;
      }
      case 1:
        drawSprite(*static_cast<SpriteRenderer*>(it.c), v);
        break;
      default:
        drawTextMesh(*static_cast<TextMesh*>(it.c), v);
        break;
    }
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

void GlRenderer::draw(Scene& scene, int width, int height) {
  ++frames_;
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

  // Render-texture cameras first: the screen may show what they drew.
  for (Camera* c : cams) {
    if (!c->targetTexture) continue;
    const TexturePtr& t = c->targetTexture;
    glBindFramebuffer(GL_FRAMEBUFFER, textures_->framebuffer(t));
    drawCamera(scene, *c, t->width(), t->height(), true, true);
    textures_->readBack(t);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  bool first = true;
  for (Camera* c : cams) {
    if (c->targetTexture) continue;
    drawCamera(scene, *c, width, height, first, false);
    first = false;
  }
  if (first) {
    glViewport(0, 0, width, height);
    glClearColor(0.93f, 0.95f, 0.98f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawBackground({0.93f, 0.95f, 0.98f, 1}, width, height);
  }
  ui_->draw(scene, width, height);
  ui_->overlay(overlay_, width, height);
  text_->endFrame();
  if (frames_ % 120 == 0) {
    textures_->collect();
    meshes_->collect();
  }
}

}  // namespace pindora
