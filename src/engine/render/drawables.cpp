/*
 * Holds the tables that map a component type to its draw function, and the helpers those functions
 * share. A draw function asks the context for a draw state, sets it on the batcher and adds
 * vertices in target pixels. Uniform values live in a pool owned by the context, and draw states
 * point into it, so the pool may be released only after the batcher has submitted its draws.
 */
#include "engine/render/drawables.h"

#include <map>
#include <unordered_map>

#include "engine/assets/material.h"
#include "engine/core/transform.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/light_2d.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_geometry.h"

namespace engine {
namespace {

// Filled by the drawables' registration objects before main; read-only afterwards.
std::unordered_map<std::type_index, RendererDrawFunction>& RendererTable() {
  // A static inside the function is built on first use, so registration objects in other source
  // files can fill the table whatever order they are constructed in.
  static std::unordered_map<std::type_index, RendererDrawFunction> table;
  return table;
}
std::unordered_map<std::type_index, GraphicDrawFunction>& GraphicTable() {
  static std::unordered_map<std::type_index, GraphicDrawFunction> table;
  return table;
}

}  // namespace

// Registering a type again replaces its earlier function.
void RegisterRendererDrawable(std::type_index type, RendererDrawFunction draw) { RendererTable()[type] = draw; }
void RegisterGraphicDrawable(std::type_index type, GraphicDrawFunction draw) { GraphicTable()[type] = draw; }

RendererDrawFunction FindRendererDrawable(std::type_index type) {
  // find instead of [] keeps a lookup from inserting an empty entry. The match is on the exact
  // type, so a derived class needs a registration of its own.
  auto it = RendererTable().find(type);
  return it == RendererTable().end() ? nullptr : it->second;
}
GraphicDrawFunction FindGraphicDrawable(std::type_index type) {
  auto it = GraphicTable().find(type);
  return it == GraphicTable().end() ? nullptr : it->second;
}

Vector3 DrawContext::ToScreen(const Vector3& world) const {
  return projector ? projector->WorldToScreenPoint(world) : world;
}

UniformValues& DrawContext::NewUniforms() {
  // The pool grows only when all its slots are in use; after a release the same objects are filled
  // again. Each is held by pointer, so its address stays valid for draw states when the vector
  // reallocates.
  if (uniformsUsed_ == uniforms_.size()) uniforms_.push_back(std::make_unique<UniformValues>());
  UniformValues& u = *uniforms_[uniformsUsed_++];
  u.entries.clear();
  return u;
}

// Builds the state in layers: program, material properties, block properties over them, light
// values last, then the stencil. The block wins over the material because it is written later
// under the same names.
DrawState DrawContext::StateFor(const Material* material, const PropertyBlock* block, TextureId texture,
                                const char* fallback, int sortingLayer) {
  DrawState s;
  s.texture = texture;
  s.scissor = clip;
  s.stencil = stencil;
  ProgramId program = -1;
  if (material && !material->shader().empty()) program = device.FindProgram(material->shader());
  if (program == -1) program = device.FindProgram(fallback);
  // When the fallback is not found either, -1 becomes program 0; values below -1 pass through
  // unchanged.
  s.program = program < -1 ? program : std::max(program, 0);
  const bool lit = material && material->shader() == "Sprites/Lit2D";
  if (!material && !block) return s;
  // The material's own properties, then the block's over them: every one reaches the uniform of its name.
  UniformValues& u = NewUniforms();
  // Finds the entry of this name or adds one, so a later write replaces an earlier value instead
  // of adding a second. The reference must be used at once: the next added entry may move the
  // list. Kinds are 0 for a float, 1 for four floats, 2 for an int and 3 for a texture.
  auto put = [&](const std::string& name, int kind) -> UniformValues::Entry& {
    for (auto& e : u.entries)
      if (e.name == name) return e;
    u.entries.push_back(UniformValues::Entry{name, kind});
    return u.entries.back();
  };
  auto addAll = [&](const auto& floats, const auto& colors, const auto& vectors, const auto& ints) {
    for (const auto& [name, v] : floats) put(name, 0).v[0] = v;
    for (const auto& [name, c] : colors) {
      auto& e = put(name, 1);
      e.v[0] = c.r, e.v[1] = c.g, e.v[2] = c.b, e.v[3] = c.a;
    }
    for (const auto& [name, v] : vectors) {
      auto& e = put(name, 1);
      e.v[0] = v.x, e.v[1] = v.y, e.v[2] = v.z, e.v[3] = v.w;
    }
    for (const auto& [name, i] : ints) put(name, 2).i = i;
  };
  if (material) {
    addAll(material->floats(), material->colors(), material->vectors(), material->ints());
    for (const auto& [name, t] : material->textures())
      if (name != "_MainTex" && t) put(name, 3).texture = textures.Get(t.get());
  }
  if (block) {
    addAll(block->floats(), block->colors(), block->vectors(), block->ints());
    for (const auto& [name, t] : block->textures())
      if (name != "_MainTex" && t) put(name, 3).texture = textures.Get(t.get());
  }
  if (lit) {
    // The light over this sorting layer (the last that covers it); unlit (white, 1) without one.
    Color c{1, 1, 1, 1};
    float intensity = 1;
    if (lights)
      for (const Light2D* light : *lights)
        if (light->Lights(sortingLayer)) c = light->color, intensity = light->intensity;
    auto& col = put("_LightColor", 1);
    col.v[0] = c.r, col.v[1] = c.g, col.v[2] = c.b, col.v[3] = c.a;
    put("_LightIntensity", 0).v[0] = intensity;
  }
  if (!u.entries.empty()) s.uniforms = &u;
  // Masks: the mask program writes its id into the stencil and nothing visible; content whose material
  // compares Equal (3) draws only where the stencil holds its id; Always (8) ignores the stencil.
  auto intOf = [&](const char* name, int otherwise) {
    // The block is asked before the material, and ints before floats. A float is cut to a whole
    // number, so 3.0 counts as 3.
    if (block && block->ints().count(name)) return block->GetInt(name);
    if (block && block->floats().count(name)) return static_cast<int>(block->GetFloat(name));
    if (material && material->ints().count(name)) return material->GetInt(name);
    if (material && material->floats().count(name)) return static_cast<int>(material->GetFloat(name));
    return otherwise;
  };
  if (material && material->shader() == "UI/Mask3D") {
    // The stencil id is kept in 8 bits, so ids that differ by 256 are the same mask.
    s.stencil = StencilState{StencilState::Mode::Write, static_cast<uint8_t>(intOf("_ID", 1))};
    s.colorWrite = false;
  } else if (intOf("_MaskComp", 8) == 3) {
    s.stencil = StencilState{StencilState::Mode::Equal, static_cast<uint8_t>(intOf("_ID", 1))};
  }
  return s;
}

DrawVertex DrawContext::PlaceholderVertex(float x, float y) const {
  DrawVertex v;
  v.x = x, v.y = y;
  // Rows counted from the top, as the checkerboard always sat on screen.
  v.u = x / 16.f, v.v = (float(targetHeight) - y) / 16.f;
  return v;
}

void DrawContext::Flush() {
  // Glyphs added since the last upload must be in their texture before the draws that sample them
  // are submitted.
  glyphs.Upload();
  batcher.Flush();
  // Last, because the batches just submitted pointed at these values.
  ReleaseUniforms();
}

// Adds the whole mesh to the batcher under the state already set there, so the caller must call
// SetState first. Vertices go from local to world to target pixels, and alpha multiplies only the
// alpha of the vertex colour.
void DrawGraphicMesh(Graphic& graphic, DrawContext& context, float alpha, TextureId texture, bool placeholder) {
  (void)texture;
  const UiMesh& mesh = graphic.mesh();
  const Matrix4x4& m = graphic.transform()->localToWorldMatrix();
  const Canvas* canvas = graphic.canvas();
  const int channels = canvas ? canvas->additionalShaderChannels : 0;
  uint32_t base = 0;
  DrawVertex* out = context.batcher.AddVertices(mesh.vertices.size(), base);
  auto copy4 = [](float* to, const Vector4& v) { to[0] = v.x, to[1] = v.y, to[2] = v.z, to[3] = v.w; };
  for (const UiVertex& v : mesh.vertices) {
    const Vector3 s = context.ToScreen(m.MultiplyPoint3x4(v.position));
    DrawVertex d = placeholder ? context.PlaceholderVertex(s.x, s.y) : DrawVertex{};
    d.x = s.x, d.y = s.y;
    if (!placeholder) d.u = v.uv.x, d.v = 1 - v.uv.y;  // rows are uploaded top first
    d.r = v.color.r, d.g = v.color.g, d.b = v.color.b, d.a = v.color.a * alpha;
    // Only the channels the canvas passes on reach the program; the others read zero.
    if (channels & Canvas::kTexCoord1) copy4(d.uv1, v.uv1);
    if (channels & Canvas::kTexCoord2) copy4(d.uv2, v.uv2);
    if (channels & Canvas::kTexCoord3) copy4(d.uv3, v.uv3);
    if (channels & Canvas::kNormal) d.normal[0] = v.normal.x, d.normal[1] = v.normal.y, d.normal[2] = v.normal.z;
    if (channels & Canvas::kTangent) copy4(d.tangent, v.tangent);
    *out++ = d;
  }
  const auto& idx = mesh.indices;
  const uint32_t count = static_cast<uint32_t>(mesh.vertices.size());
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const uint32_t a = static_cast<uint32_t>(idx[i]), b = static_cast<uint32_t>(idx[i + 1]), c = static_cast<uint32_t>(idx[i + 2]);
    // Skips a triangle that refers past the vertices. A negative index becomes a huge value in the
    // cast and is skipped as well.
    if (a >= count || b >= count || c >= count) continue;
    context.batcher.AddTriangle(base + a, base + b, base + c);
  }
  // Six indices make a quad, rounded up: 6 count as 1, 9 as 2.
  context.stats.quads += static_cast<int>((idx.size() + 5) / 6);
}

}  // namespace engine
