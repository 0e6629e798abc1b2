#include "engine/render/gles/gles_programs.h"

namespace engine::gles {
namespace {

// Positions arrive in target pixels with w = 1 (or the view depth, for perspective-correct texturing).
constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform vec2 uTargetSize;
out vec4 vColor;
out vec2 vUv;
void main() {
  vec2 ndc = aPosition.xy / uTargetSize * 2.0 - 1.0;
  gl_Position = vec4(ndc * aPosition.z, 0.0, aPosition.z);
  vColor = vec4(aColor.rgb * aColor.a, aColor.a);
  vUv = aUv;
}
)";

// Textures are premultiplied on upload; the vertex colour is premultiplied above.
constexpr const char* kDefaultFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D _MainTex;
out vec4 outColor;
void main() { outColor = texture(_MainTex, vUv) * vColor; }
)";

// Glyph coverage in the red channel of the atlas.
constexpr const char* kTextFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D _MainTex;
out vec4 outColor;
void main() { outColor = vColor * texture(_MainTex, vUv).r; }
)";

constexpr const char* kMagentaFragment = R"(#version 300 es
precision mediump float;
out vec4 outColor;
void main() { outColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

}  // namespace

const std::vector<ProgramSource>& BuiltinPrograms() {
  static const std::vector<ProgramSource> programs = {
      {"Default", kVertex, kDefaultFragment},
      {"Text", kVertex, kTextFragment},
  };
  return programs;
}

const ProgramSource& MagentaProgram() {
  static const ProgramSource magenta{"Magenta", kVertex, kMagentaFragment};
  return magenta;
}

}  // namespace engine::gles
