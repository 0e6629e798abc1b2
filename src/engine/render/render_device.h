#pragma once
// What the renderer asks of a graphics device: textures, shader programs by name, a frame target (colour
// plus depth/stencil), batched indexed triangles and read-back. The GL ES 3 backend lives in render/gles;
// the batcher and the drawables speak only this.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One vertex as the batcher hands it over. Positions are in target pixels, origin bottom-left; `w` is 1 or
// the view depth, so that perspective projections interpolate texture coordinates correctly. Colours are
// straight (not premultiplied); uv is in the texture's upload space (v = 0 at its first row).
// The extra channels are what UI effects hand their programs (uv1-uv3, normal, tangent).
struct DrawVertex {
  float x = 0, y = 0, w = 1;
  float u = 0, v = 0;
  float r = 1, g = 1, b = 1, a = 1;
  float uv1[4] = {0, 0, 0, 0};
  float uv2[4] = {0, 0, 0, 0};
  float uv3[4] = {0, 0, 0, 0};
  float normal[3] = {0, 0, 0};
  float tangent[4] = {0, 0, 0, 0};
};

enum class TextureFormat : uint8_t { Rgba8, R8 };
enum class TextureFilter : uint8_t { Nearest, Bilinear };
enum class TextureWrap : uint8_t { Clamp, Repeat };
enum class BlendMode : uint8_t { Alpha, Additive, Replace };  // Alpha: premultiplied "over"

using TextureId = uint32_t;  // 0: none
using ProgramId = int;       // an index into the device's program table
using TargetId = uint32_t;   // 0: the frame

struct ScissorRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool enabled = false;
  bool operator==(const ScissorRect&) const = default;
};

// Masks: a writing draw sets the stencil to `ref` where it covers; a testing draw passes where the
// stencil equals `ref`.
struct StencilState {
  enum class Mode : uint8_t { Off, Write, Equal };
  Mode mode = Mode::Off;
  uint8_t ref = 0;
  bool operator==(const StencilState&) const = default;
};

// Values a material sets on its program: uniform name to value, applied before the batch draws.
struct UniformValues {
  struct Entry {
    std::string name;
    int kind = 0;  // 0 float, 1 vec4, 2 int, 3 texture (unit from `texture`)
    float v[4] = {0, 0, 0, 0};
    int i = 0;
    TextureId texture = 0;
  };
  std::vector<Entry> entries;
  bool operator==(const UniformValues& o) const;
};

struct DrawState {
  ProgramId program = 0;
  TextureId texture = 0;
  BlendMode blend = BlendMode::Alpha;
  ScissorRect scissor;
  StencilState stencil;
  bool colorWrite = true;
  const UniformValues* uniforms = nullptr;  // owned by the caller until the batch is submitted
  bool operator==(const DrawState& o) const {
    return program == o.program && texture == o.texture && blend == o.blend && scissor == o.scissor &&
           stencil == o.stencil && colorWrite == o.colorWrite &&
           (uniforms == o.uniforms || (uniforms && o.uniforms && *uniforms == *o.uniforms));
  }
};

struct DrawBatch {
  DrawState state;
  uint32_t firstIndex = 0, indexCount = 0;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  // "llvmpipe, OpenGL ES 3.2 Mesa ..." or the like.
  virtual const std::string& description() const = 0;
  virtual int maxTextureSize() const = 0;

  // A texture of `pixels` (RGBA8 premultiplied, or R8), rows in upload order; 0 with the reason in `error`
  // when the device refuses it (too large).
  virtual TextureId CreateTexture(int width, int height, TextureFormat format, const void* pixels,
                                  TextureFilter filter, TextureWrap wrap, std::string& error) = 0;
  virtual void UpdateTexture(TextureId texture, int x, int y, int width, int height, const void* pixels) = 0;
  virtual void DestroyTexture(TextureId texture) = 0;

  // The program of that name, compiled on first use; a program that fails to build logs one error naming
  // it and gives the default program instead. -1 for a name no one registered.
  virtual ProgramId FindProgram(const std::string& name) = 0;
  // Adds (or replaces, before its first use) a program's GLSL ES 3.00 sources.
  virtual void RegisterProgram(const std::string& name, std::string vertexSource, std::string fragmentSource) = 0;

  // Targets: the frame (0) at the screen size, or a texture with depth and stencil made for drawing into.
  virtual void ResizeFrame(int width, int height) = 0;
  virtual TargetId CreateTarget(int width, int height, TextureId& colour, std::string& error) = 0;
  virtual void DestroyTarget(TargetId target) = 0;
  virtual void BindTarget(TargetId target) = 0;
  virtual int targetWidth() const = 0;
  virtual int targetHeight() const = 0;

  // Fills the scissor (or the whole target) with an opaque or clear colour; the stencil too when asked.
  virtual void Clear(const ScissorRect& area, float r, float g, float b, float a, bool stencil) = 0;
  // Draws batches of triangles over one upload of `vertices` and `indices`.
  virtual void Submit(const DrawVertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount,
                      const DrawBatch* batches, size_t batchCount) = 0;
  // The bound target's pixels, RGBA8 premultiplied, top row first. The frame is always opaque.
  virtual void ReadPixels(std::vector<uint8_t>& out) = 0;
  // Waits until every draw submitted so far is done (for measuring).
  virtual void Finish() = 0;
  // Draws the frame scaled into the current context's own framebuffer (a window), `width` x `height`.
  virtual void PresentFrame(int width, int height) = 0;

  long long drawCalls() const { return drawCalls_; }
  void ResetDrawCalls() { drawCalls_ = 0; }

 protected:
  long long drawCalls_ = 0;
};

// A context the device draws with: made current before use, and shown (a window) after a frame.
class GraphicsContext {
 public:
  virtual ~GraphicsContext() = default;
  virtual bool MakeCurrent() = 0;
  virtual bool windowed() const { return false; }
  virtual void Swap() {}
};

// The headless context (EGL on Mesa's surfaceless platform), or null with the reason.
std::unique_ptr<GraphicsContext> CreateHeadlessContext(std::string& error);
// Initialises the headless EGL display (once; it stays for the process), which keeps Mesa's driver loaded
// while a window's context comes and goes.
void KeepGraphicsDriverLoaded();
// The GL ES 3 device over a current context, or null with the reason.
std::unique_ptr<RenderDevice> CreateGlesDevice(std::unique_ptr<GraphicsContext> context, std::string& error);

}  // namespace engine
