#pragma once
// GLSL bodies, kept within what both GL 3.3 core and GLES 3.0 accept.

namespace pindora::shaders {

// Meshes, sprites and 3D text. The modes: 0 default, 1 strip, 2 gallery
// picture, 3 gray, 4 unlit, 5 text (alpha from the texture).
inline constexpr const char* kWorldVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uUvRect;
uniform int uOutline;
uniform float uOutlineWidth;  // pixels
uniform vec2 uViewport;
uniform vec4 uCentreClip;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec4 clip = uViewProj * world;
  if (uOutline == 1 && clip.w > 0.0 && uCentreClip.w > 0.0) {
    // Push the silhouette out from the object's centre on screen, so the
    // band has the same width in pixels at any distance.
    vec2 p = clip.xy / clip.w * uViewport * 0.5;
    vec2 c = uCentreClip.xy / uCentreClip.w * uViewport * 0.5;
    vec2 d = p - c;
    float len = length(d);
    if (len > 1e-4) p += d / len * uOutlineWidth;
    clip.xy = p / (uViewport * 0.5) * clip.w;
  }
  gl_Position = clip;
  vNormal = uNormalMat * aNormal;
  vUv = uUvRect.xy + aUv * uUvRect.zw;
  vWorld = world.xyz;
}
)";

// Built once per kind of draw, with MODE (0 to 5), LIT, ORTHO (a lit draw
// seen by an orthographic camera), OUTLINE and TEXTURED (0 or 1) defined in
// front: a software rasteriser runs every branch of a
// shader for every pixel, so each draw gets only its own.
inline constexpr const char* kWorldFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D uMainTex;
uniform sampler2D uSecondTex;
uniform sampler2D uLineTex;
uniform vec4 uColour;
uniform vec3 uLightDir;
uniform vec3 uLightColour;
uniform float uAmbient;
uniform vec3 uCamPos;
uniform vec3 uCamForward;
out vec4 fragColour;
void main() {
#if OUTLINE
  fragColour = uColour;
#else
  vec4 c;
#if MODE == 1
  // The strip shows its texture along u; v is the strip's single row.
  c = uColour * texture(uMainTex, vUv) * texture(uSecondTex, vec2(vUv.x, 0.5));
#elif MODE == 2
  // Paint tints the canvas (white paper lets the canvas through), the line
  // art lies on top.
  vec4 canvas = texture(uSecondTex, vUv);
  vec4 paint = texture(uMainTex, vUv);
  vec4 line = texture(uLineTex, vUv);
  vec3 rgb = mix(canvas.rgb, canvas.rgb * paint.rgb, paint.a);
  rgb = mix(rgb, line.rgb, line.a);
  c = vec4(rgb * uColour.rgb, uColour.a);
#elif MODE == 5
  c = vec4(uColour.rgb, uColour.a * texture(uMainTex, vUv).a);
#elif TEXTURED
  c = uColour * texture(uMainTex, vUv);
#else
  c = uColour;
#endif
#if MODE == 3
  float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  c.rgb = vec3(0.55 + 0.3 * l);
#endif
#if LIT
  vec3 n = normalize(vNormal);
#if ORTHO
  vec3 v = -uCamForward;
#else
  vec3 v = normalize(uCamPos - vWorld);
#endif
  // Both faces are lit as the one turned to the eye.
  float nv = dot(n, v);
  if (nv < 0.0) {
    n = -n;
    nv = -nv;
  }
  // Wrapped diffuse light: the terminator is soft, like painted toys.
  float diffuse = clamp((dot(n, -uLightDir) + 0.25) / 1.25, 0.0, 1.0);
  // A little sky light from above keeps the undersides from going flat.
  float sky = 0.9 + 0.1 * n.y;
  vec3 shade = uLightColour * (uAmbient * sky + (1.0 - uAmbient) * diffuse);
  // A faint rim of light lifts shapes off the background.
  float k = 1.0 - clamp(nv, 0.0, 1.0);
  float rim = k * k * k * 0.18;
  c.rgb = c.rgb * shade + vec3(rim) * uLightColour;
#endif
  fragColour = c;
#endif
}
)";

// Screen-space quads in pixels, origin lower left. uMode: 0 image, 1 text,
// 2 vertical gradient from uColour2 (bottom) to uColour (top). A rounded
// rectangle mask applies when uRadius >= 0; uSoft is its edge blur in pixels.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec3 aPos;
uniform vec4 uQuad;
uniform vec4 uUvRect;
uniform vec2 uScreen;
out vec2 vPix;
out vec2 vUv;
void main() {
  vec2 p = uQuad.xy + aPos.xy * uQuad.zw;
  vPix = p;
  vUv = uUvRect.xy + aPos.xy * uUvRect.zw;
  gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
in vec2 vPix;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uColour;
uniform vec4 uColour2;
uniform vec4 uRect;
uniform float uRadius;
uniform float uSoft;
uniform int uMode;
out vec4 fragColour;
void main() {
  vec4 c;
  if (uMode == 1) {
    c = vec4(uColour.rgb, uColour.a * texture(uTex, vUv).a);
  } else if (uMode == 2) {
    float t = clamp((vPix.y - uRect.y) / max(uRect.w, 1.0), 0.0, 1.0);
    c = mix(uColour2, uColour, t);
  } else {
    c = uColour * texture(uTex, vUv);
  }
  if (uRadius >= 0.0) {
    vec2 h = uRect.zw * 0.5;
    vec2 p = vPix - (uRect.xy + h);
    float r = min(uRadius, min(h.x, h.y));
    vec2 q = abs(p) - (h - vec2(r));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    c.a *= clamp(0.5 - d / max(uSoft, 0.001), 0.0, 1.0);
  }
  fragColour = c;
}
)";

}  // namespace pindora::shaders
