#include "engine/render/gles/gles_programs.h"

namespace engine::gles {
namespace {

// Positions arrive in target pixels with w = 1 (or the view depth, for perspective-correct texturing).
// Colours are premultiplied here, so that blending is premultiplied "over" throughout.
constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aUv1;
layout(location = 4) in vec4 aUv2;
layout(location = 5) in vec4 aUv3;
layout(location = 6) in vec3 aNormal;
layout(location = 7) in vec4 aTangent;
uniform vec3 uTargetSize;  // width, height, and -1 when drawing into a texture (its rows go top first)
out vec4 vColor;
out vec2 vUv;
out vec4 vUv1;
out vec4 vUv2;
out vec4 vUv3;
out vec3 vNormal;
out vec4 vTangent;
void main() {
  vec2 ndc = aPosition.xy / uTargetSize.xy * 2.0 - 1.0;
  ndc.y *= uTargetSize.z;
  gl_Position = vec4(ndc * aPosition.z, 0.0, aPosition.z);
  vColor = vec4(aColor.rgb * aColor.a, aColor.a);
  vUv = aUv;
  vUv1 = aUv1;
  vUv2 = aUv2;
  vUv3 = aUv3;
  vNormal = aNormal;
  vTangent = aTangent;
}
)";

#define HEARTH_FRAGMENT_HEAD \
  "#version 300 es\n"        \
  "precision highp float;\n" \
  "in vec4 vColor;\n"        \
  "in vec2 vUv;\n"           \
  "in vec4 vUv1;\n"          \
  "in vec4 vUv2;\n"          \
  "in vec4 vUv3;\n"          \
  "in vec3 vNormal;\n"       \
  "in vec4 vTangent;\n"      \
  "uniform sampler2D _MainTex;\n"                                                                         \
  "out vec4 outColor;\n"

// Textures are premultiplied on upload.
constexpr const char* kDefault = HEARTH_FRAGMENT_HEAD R"(
void main() { outColor = texture(_MainTex, vUv) * vColor; }
)";

// Plain colour: no texture read (on a software rasteriser the fetch is most of a pixel's cost).
constexpr const char* kColor = HEARTH_FRAGMENT_HEAD R"(
void main() { outColor = vColor; }
)";

// Glyph coverage in the red channel of the atlas.
constexpr const char* kText = HEARTH_FRAGMENT_HEAD R"(
void main() { outColor = vColor * texture(_MainTex, vUv).r; }
)";

// The blend colour an effect wrote into uv1 multiplies the picture.
constexpr const char* kColorBlend = HEARTH_FRAGMENT_HEAD R"(
void main() {
  vec4 c = texture(_MainTex, vUv) * vColor;
  outColor = vec4(c.rgb * vUv1.rgb, c.a) * vUv1.a;
}
)";

// Rounded corners: uv1.x is the radius as a share of the picture (0 to 0.5); outside the rounded
// rectangle coverage falls off over one pixel.
constexpr const char* kCircle = HEARTH_FRAGMENT_HEAD R"(
void main() {
  vec4 c = texture(_MainTex, vUv) * vColor;
  float r = clamp(vUv1.x, 0.0, 0.5);
  vec2 p = vec2(vUv.x, 1.0 - vUv.y);
  vec2 d = max(max(vec2(r) - p, p - vec2(1.0 - r)), vec2(0.0));
  float dist = length(d);
  float edge = max(fwidth(dist), 1e-5);
  float inside = r > 0.0 ? 1.0 - smoothstep(r - edge, r, dist) : 1.0;
  outColor = c * inside;
}
)";

// Outline: uv1.xy and uv2.xy bound the picture's own texels (rows from the bottom), uv3.xy and
// tangent.zw are the outline colour, normal.z its width. Texels outside the picture take the outline
// colour where the picture is within that width.
constexpr const char* kOutline = HEARTH_FRAGMENT_HEAD R"(
float AlphaAt(vec2 uv) {
  vec2 p = vec2(uv.x, 1.0 - uv.y);
  if (any(lessThan(p, vUv1.xy)) || any(greaterThan(p, vUv2.xy))) return 0.0;
  return texture(_MainTex, uv).a;
}
void main() {
  vec4 outline = vec4(vUv3.xy, vTangent.zw);
  vec2 texel = vec2(1.0) / vec2(textureSize(_MainTex, 0));
  float w = max(vNormal.z, 0.0);
  vec2 p = vec2(vUv.x, 1.0 - vUv.y);
  bool inside = all(greaterThanEqual(p, vUv1.xy)) && all(lessThanEqual(p, vUv2.xy));
  vec4 c = inside ? texture(_MainTex, vUv) : vec4(0.0);
  float around = 0.0;
  for (int i = 0; i < 8; ++i) {
    float a = float(i) * 0.78539816;
    around = max(around, AlphaAt(vUv + vec2(cos(a), sin(a)) * texel * w));
  }
  vec4 o = vec4(outline.rgb * outline.a, outline.a) * around;
  outColor = (c + o * (1.0 - c.a)) * vColor;
}
)";

// Brightness: `_Brightness` scales the colour, `_Value` lifts it towards white.
constexpr const char* kBrightness = HEARTH_FRAGMENT_HEAD R"(
uniform float _Brightness;
uniform float _Value;
void main() {
  vec4 c = texture(_MainTex, vUv) * vColor;
  vec3 rgb = c.rgb * _Brightness + vec3(_Value) * c.a;
  outColor = vec4(min(rgb, vec3(c.a)), c.a);
}
)";

// A sprite lit by the global 2D light of its sorting range: colour times intensity.
constexpr const char* kLit2D = HEARTH_FRAGMENT_HEAD R"(
uniform vec4 _LightColor;
uniform float _LightIntensity;
void main() {
  vec4 c = texture(_MainTex, vUv) * vColor;
  outColor = vec4(min(c.rgb * _LightColor.rgb * _LightIntensity, vec3(c.a)), c.a);
}
)";

// A stencil mask: writes nothing visible; where its texture (when `_TextureMask` is 1) is opaque enough,
// the stencil takes the mask's id.
constexpr const char* kMask = HEARTH_FRAGMENT_HEAD R"(
uniform sampler2D _Mask;
uniform int _TextureMask;
void main() {
  if (_TextureMask == 1 && texture(_Mask, vUv).a < 0.5) discard;
  outColor = vec4(0.0);
}
)";

constexpr const char* kMagenta = R"(#version 300 es
precision mediump float;
out vec4 outColor;
void main() { outColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

}  // namespace

const std::string& StandardVertexSource() {
  static const std::string source = kVertex;
  return source;
}

const std::vector<ProgramSource>& BuiltinPrograms() {
  static const std::vector<ProgramSource> programs = {
      {"Default", kVertex, kDefault, {"Sprites/Default", "UI/Default"}},
      {"Text", kVertex, kText, {"UI/Text"}},
      {"Color", kVertex, kColor, {}},
      {"UI/ColorBlend", kVertex, kColorBlend, {}},
      {"UI/Circle", kVertex, kCircle, {}},
      {"UI/Outline", kVertex, kOutline, {}},
      {"UI/Brightness", kVertex, kBrightness, {}},
      {"Sprites/Lit2D", kVertex, kLit2D, {}},
      {"UI/Mask3D", kVertex, kMask, {}},
  };
  return programs;
}

const ProgramSource& MagentaProgram() {
  static const ProgramSource magenta{"Magenta", kVertex, kMagenta, {}};
  return magenta;
}

}  // namespace engine::gles
