// The OpenGL ES 3.0 device. One vertex and one index buffer are re-filled per submission and drawn in
// ranges; state is changed only between batches that differ. Programs compile on first use and are kept.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/render/gles/gl_check.h"
#include "engine/render/gles/gles_programs.h"
#include "engine/render/render_device.h"

namespace engine {

// Entries are compared in list order, so the same values listed in another order count as
// different. Apply takes equality as leave to skip sending values to the program. All four floats
// are compared, whatever the entry's kind.
bool UniformValues::operator==(const UniformValues& o) const {
  if (entries.size() != o.entries.size()) return false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry &a = entries[i], &b = o.entries[i];
    if (a.name != b.name || a.kind != b.kind || a.i != b.i || a.texture != b.texture ||
        !std::equal(a.v, a.v + 4, b.v))
      return false;
  }
  return true;
}

namespace gles {
namespace {

// One slot of the program table. The sources are kept so that Build can compile them on first use,
// and id stays 0 until a link succeeds. RegisterProgram overwrites the slot as a whole, which also
// clears tried and failed, so new sources get their own attempt.
struct Program {
  Program() = default;
  Program(std::string n, std::string v, std::string f) : name(std::move(n)), vertex(std::move(v)), fragment(std::move(f)) {}
  std::string name, vertex, fragment;
  GLuint id = 0;
  bool tried = false, failed = false;
  // GL answers -1 for a uniform the linked program does not use, and Apply skips the two when they
  // are negative.
  GLint targetSize = -1, mainTex = -1;
  struct Uniform {
    GLint location = -1;
    GLenum type = 0;
  };
  std::unordered_map<std::string, Uniform> uniforms;  // every active uniform, by name
  UniformValues applied;  // what a material last set on the program
  // False means that no material's values are held in the program, which is the state a draw
  // without values asks for.
  bool hasApplied = false;
};

// Here colour is filled for the frame only, where it names a renderbuffer. CreateTarget leaves it
// 0 and hands its colour texture to the caller instead.
struct Target {
  GLuint fbo = 0, colour = 0, depthStencil = 0;
  int width = 0, height = 0;
};

// Returns a shader the caller must delete, or 0 with the reason in log, prefixed by the stage and
// cut to what the buffer holds.
GLuint Compile(GLenum kind, const std::string& source, std::string& log) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  GL_CALL(glShaderSource(s, 1, &text, nullptr));
  GL_CALL(glCompileShader(s));
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char buffer[1024] = {};
  glGetShaderInfoLog(s, sizeof buffer, nullptr, buffer);
  log = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + buffer;
  glDeleteShader(s);
  return 0;
}

// Several fields mirror GL state (bound texture, blend, scissor, colour mask, stencil, program,
// target) so that Apply can leave out calls that would change nothing. Code that alters such state
// by another route must update the mirror too, as Clear does with colorMask_, or later draws run
// with the wrong state.
class GlesDevice : public RenderDevice {
 public:
  explicit GlesDevice(std::unique_ptr<GraphicsContext> context) : context_(std::move(context)) {}

  // GL names can be deleted only with their context current, so nothing is deleted when that
  // fails. The colour textures of targets are listed in formats_ and go with the other textures.
  // After a failed Init some names are still 0, which GL's delete calls ignore.
  ~GlesDevice() override {
    if (!context_->MakeCurrent()) return;
    for (auto& [id, t] : targets_) DeleteTarget(t);
    DeleteTarget(frame_);
    for (auto& p : programs_)
      if (p.id) glDeleteProgram(p.id);
    if (magenta_.id) glDeleteProgram(magenta_.id);
    for (auto& [t, format] : formats_) glDeleteTextures(1, &t);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
  }

  bool Init(std::string& error) {
    if (!context_->MakeCurrent()) {
      error = "cannot make the context current";
      return false;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString answers null when no usable context is current.
    if (!renderer || !version) {
      error = "the context answers no GL queries";
      return false;
    }
    description_ = std::string(renderer) + ", " + version;
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 3) {
      error = "OpenGL ES 3 is needed, the context offers " + description_;
      return false;
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    GL_CALL(glGenVertexArrays(1, &vao_));
    GL_CALL(glGenBuffers(1, &vbo_));
    GL_CALL(glGenBuffers(1, &ibo_));
    // The vertex array records the attribute layout and the index buffer binding, so it must be
    // bound before both are set. Each attribute pointer also captures the vertex buffer bound at
    // that moment; Submit refills these same buffers, which keeps the pointers valid.
    GL_CALL(glBindVertexArray(vao_));
    GL_CALL(glBindBuffer(GL_ARRAY_BUFFER, vbo_));
    GL_CALL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_));
    const GLsizei stride = sizeof(DrawVertex);
    GL_CALL(glEnableVertexAttribArray(0));
    GL_CALL(glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DrawVertex, x))));
    GL_CALL(glEnableVertexAttribArray(1));
    GL_CALL(glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DrawVertex, r))));
    GL_CALL(glEnableVertexAttribArray(2));
    GL_CALL(glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DrawVertex, u))));
    // Attribute numbers 0 to 7 are fixed here, and a vertex shader has to place its inputs at the
    // same locations to read the right fields.
    const struct {
      GLuint index;
      GLint size;
      size_t offset;
    } extra[] = {{3, 4, offsetof(DrawVertex, uv1)},
                 {4, 4, offsetof(DrawVertex, uv2)},
                 {5, 4, offsetof(DrawVertex, uv3)},
                 {6, 3, offsetof(DrawVertex, normal)},
                 {7, 4, offsetof(DrawVertex, tangent)}};
    for (const auto& a : extra) {
      GL_CALL(glEnableVertexAttribArray(a.index));
      GL_CALL(glVertexAttribPointer(a.index, a.size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(a.offset)));
    }
    // Rows are packed without padding. With GL's default alignment of 4, an R8 image 5 pixels wide
    // would be read as 8 bytes a row and come out skewed.
    GL_CALL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GL_CALL(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GL_CALL(glDisable(GL_DEPTH_TEST));
    GL_CALL(glDisable(GL_CULL_FACE));
    // The first program registered takes index 0, which FindProgram and ProgramOf use as the
    // default, so the order of the built-in list matters.
    for (const ProgramSource& p : BuiltinPrograms()) {
      RegisterProgram(p.name, p.vertex, p.fragment);
      // An alias holds the same index as the name, so both share one slot and one compiled
      // program.
      for (const std::string& alias : p.aliases) names_[alias] = names_[p.name];
    }
    // Kept outside the table, so that it has no name to be found or replaced by. It is compiled
    // only if ProgramOf needs it.
    magenta_.name = MagentaProgram().name;
    magenta_.vertex = MagentaProgram().vertex;
    magenta_.fragment = MagentaProgram().fragment;
    return true;
  }

  const std::string& description() const override { return description_; }
  int maxTextureSize() const override { return maxTextureSize_; }

  // Returns 0 with the reason when a side is not positive or is over the device's limit; with a
  // limit of 4096, 5000x10 is refused. Null pixels allocate storage with undefined contents, which
  // is how CreateTarget uses it. The texture lives until DestroyTexture or the end of the device.
  TextureId CreateTexture(int width, int height, TextureFormat format, const void* pixels, TextureFilter filter,
                          TextureWrap wrap, std::string& error) override {
    if (width <= 0 || height <= 0) {
      error = "a texture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels has nothing to draw";
      return 0;
    }
    if (width > maxTextureSize_ || height > maxTextureSize_) {
      error = "texture " + std::to_string(width) + "x" + std::to_string(height) + " exceeds the device's limit of " +
              std::to_string(maxTextureSize_) + "x" + std::to_string(maxTextureSize_);
      return 0;
    }
    Use();
    GLuint t = 0;
    GL_CALL(glGenTextures(1, &t));
    GL_CALL(glBindTexture(GL_TEXTURE_2D, t));
    const GLint f = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    const GLint w = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // No mipmaps are made, and GL's default minifying filter wants them: without this line the
    // texture would be incomplete and not sample its pixels.
    GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f));
    GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f));
    GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w));
    GL_CALL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w));
    if (format == TextureFormat::R8)
      GL_CALL(glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels));
    else
      GL_CALL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels));
    formats_[t] = format;
    boundTexture_ = t;
    return t;
  }

  void UpdateTexture(TextureId texture, int x, int y, int width, int height, const void* pixels) override {
    if (!texture || width <= 0 || height <= 0) return;
    Use();
    GL_CALL(glBindTexture(GL_TEXTURE_2D, texture));
    // The upload has changed the binding. If the mirror kept the old id, Apply would skip binding
    // that texture and draw with this one.
    boundTexture_ = texture;
    const bool r8 = formats_[texture] == TextureFormat::R8;
    GL_CALL(glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, pixels));
  }

  // An id not in formats_, such as 0 or one already destroyed, is ignored.
  void DestroyTexture(TextureId texture) override {
    auto it = formats_.find(texture);
    if (it == formats_.end()) return;
    Use();
    glDeleteTextures(1, &texture);
    formats_.erase(it);
    // GL puts 0 in place of a deleted texture that was bound. GL may also give the id out again,
    // so the mirror must not keep it.
    if (boundTexture_ == texture) boundTexture_ = 0;
  }

  // A known name has its slot replaced in place, so ids already handed out stay valid and draw
  // with the new sources. Replacing through an alias changes the program for all names that share
  // the slot. Nothing compiles here, so bad source shows up only at the first Build.
  void RegisterProgram(const std::string& name, std::string vertexSource, std::string fragmentSource) override {
    auto it = names_.find(name);
    if (it != names_.end()) {
      Program& p = programs_[static_cast<size_t>(it->second)];
      if (p.id) glDeleteProgram(p.id);
      // The slot keeps its address, so without this Apply would take the new program for the one
      // in use and never call glUseProgram for it.
      if (currentProgram_ == &p) currentProgram_ = nullptr;
      p = Program{name, std::move(vertexSource), std::move(fragmentSource)};
      return;
    }
    names_[name] = static_cast<int>(programs_.size());
    currentProgram_ = nullptr;  // the table may move
    programs_.push_back(Program{name, std::move(vertexSource), std::move(fragmentSource)});
  }

  // Gives -1 for an unknown name. A known one is built now, and if that fails the caller gets the
  // default program's id, or the magenta one when the default fails as well.
  ProgramId FindProgram(const std::string& name) override {
    auto it = names_.find(name);
    if (it == names_.end()) return -1;
    Use();
    if (Build(programs_[static_cast<size_t>(it->second)])) return it->second;
    if (Build(programs_[0])) return 0;
    return kMagenta;
  }

  // Does nothing when the size is unchanged, so it can be called before each frame. A new size
  // discards the old pixels and leaves the new frame bound.
  void ResizeFrame(int width, int height) override {
    Use();
    if (frame_.fbo && frame_.width == width && frame_.height == height) return;
    DeleteTarget(frame_);
    frame_ = Target{};
    frame_.width = width, frame_.height = height;
    GL_CALL(glGenFramebuffers(1, &frame_.fbo));
    GL_CALL(glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo));
    GL_CALL(glGenRenderbuffers(1, &frame_.colour));
    GL_CALL(glBindRenderbuffer(GL_RENDERBUFFER, frame_.colour));
    GL_CALL(glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height));
    GL_CALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frame_.colour));
    AttachDepthStencil(frame_);
    // frame_ is the same object at the same address, so BindTarget would see it as already bound
    // and skip setting the viewport to the new size.
    bound_ = nullptr;
    BindTarget(0);
  }

  // The returned id is the framebuffer's name, which GL never makes 0, so 0 is free to mean
  // failure here and the frame in BindTarget. The colour texture belongs to the caller, who
  // destroys it apart from the target. On success the frame is left bound, whatever was bound
  // before.
  TargetId CreateTarget(int width, int height, TextureId& colour, std::string& error) override {
    std::string why;
    colour = CreateTexture(width, height, TextureFormat::Rgba8, nullptr, TextureFilter::Bilinear, TextureWrap::Clamp, why);
    if (!colour) {
      error = why;
      return 0;
    }
    Target t;
    t.width = width, t.height = height;
    GL_CALL(glGenFramebuffers(1, &t.fbo));
    GL_CALL(glBindFramebuffer(GL_FRAMEBUFFER, t.fbo));
    GL_CALL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0));
    AttachDepthStencil(t);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "the device cannot draw into a " + std::to_string(width) + "x" + std::to_string(height) + " texture";
      DeleteTarget(t);
      DestroyTexture(colour);
      colour = 0;
      bound_ = nullptr;
      return 0;
    }
    targets_[t.fbo] = t;
    // The framebuffer was bound directly above, without bound_ knowing. Clearing bound_ makes the
    // next line bind the frame for real.
    bound_ = nullptr;
    BindTarget(0);
    return t.fbo;
  }

  // Leaves the colour texture alone, and ignores unknown ids.
  void DestroyTarget(TargetId target) override {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    Use();
    // The entry is about to be erased, and bound_ would point into freed memory.
    if (bound_ == &it->second) bound_ = nullptr;
    glDeleteFramebuffers(1, &it->second.fbo);
    glDeleteRenderbuffers(1, &it->second.depthStencil);
    targets_.erase(it);
  }

  // Id 0 means the frame. An unknown id leaves the present target bound.
  void BindTarget(TargetId target) override {
    Use();
    Target* t = &frame_;
    if (target) {
      auto it = targets_.find(target);
      if (it == targets_.end()) return;
      t = &it->second;
    }
    if (bound_ == t) return;
    bound_ = t;
    GL_CALL(glBindFramebuffer(GL_FRAMEBUFFER, t->fbo));
    // The viewport is not part of a framebuffer's state, so it has to follow each switch.
    GL_CALL(glViewport(0, 0, t->width, t->height));
  }
  int targetWidth() const override { return bound_ ? bound_->width : 0; }
  int targetHeight() const override { return bound_ ? bound_->height : 0; }

  // Clears only inside the area when it is enabled, since glClear obeys the scissor test.
  void Clear(const ScissorRect& area, float r, float g, float b, float a, bool stencil) override {
    Use();
    ApplyScissor(area);
    // glClear also obeys the colour mask, and draws into the frame leave alpha masked off. The
    // mirror is set to match, so the next Apply restores its own mask.
    GL_CALL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    colorMask_ = 2;
    // The colour comes in straight and is stored premultiplied, as the blending in Apply expects:
    // (1, 0.5, 0) with alpha 0.5 is written as (0.5, 0.25, 0, 0.5).
    GL_CALL(glClearColor(r * a, g * a, b * a, a));
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (stencil) {
      // Depth goes with it: the two share one buffer, and clearing it whole is the fast clear.
      GL_CALL(glStencilMask(0xFF));
      GL_CALL(glClearStencil(0));
      GL_CALL(glDepthMask(GL_TRUE));
      GL_CALL(glClearDepthf(1));
      bits |= GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    }
    GL_CALL(glClear(bits));
  }

  // The batches are ranges of one index list and are drawn in the order given. Indices count from
  // the start of the whole vertex array, as no base vertex is added. The old buffer contents are
  // replaced on each call.
  void Submit(const DrawVertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount,
              const DrawBatch* batches, size_t batchCount) override {
    if (!indexCount || !batchCount) return;
    Use();
    // The index buffer binding belongs to the vertex array, so this must come before the index
    // upload below.
    GL_CALL(glBindVertexArray(vao_));
    GL_CALL(glBindBuffer(GL_ARRAY_BUFFER, vbo_));
    GL_CALL(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(DrawVertex)), vertices, GL_STREAM_DRAW));
    GL_CALL(glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(uint32_t)), indices, GL_STREAM_DRAW));
    for (size_t i = 0; i < batchCount; ++i) {
      const DrawBatch& b = batches[i];
      if (!b.indexCount) continue;
      Apply(b.state);
      // The last argument is a byte offset into the bound index buffer, not an address: firstIndex
      // 6 becomes 24.
      GL_CALL(glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                             reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t))));
      ++drawCalls_;
    }
  }

  // Reads the bound target, or the frame when none is bound, at four bytes a pixel: 3x2 pixels
  // give 24 bytes. Drawing is flipped, so the first row read is the top one. Colours come out as
  // stored, still premultiplied in a target.
  void ReadPixels(std::vector<uint8_t>& out) override {
    Use();
    if (!bound_) BindTarget(0);
    out.resize(static_cast<size_t>(bound_->width) * static_cast<size_t>(bound_->height) * 4);
    GL_CALL(glReadPixels(0, 0, bound_->width, bound_->height, GL_RGBA, GL_UNSIGNED_BYTE, out.data()));
  }

  void Finish() override {
    Use();
    GL_CALL(glFinish());
  }

  // Copies the frame to the window's own framebuffer, stretched to the given size, then swaps and
  // binds the frame again for later drawing.
  void PresentFrame(int width, int height) override {
    Use();
    GL_CALL(glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo));
    GL_CALL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0));
    // The scissor test cuts both the clear and the blit, so the rectangle of the last draw must
    // not stay in force.
    ApplyScissor(ScissorRect{});
    GL_CALL(glViewport(0, 0, width, height));
    GL_CALL(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    colorMask_ = 2;
    GL_CALL(glClearColor(0, 0, 0, 1));
    GL_CALL(glClear(GL_COLOR_BUFFER_BIT));
    // The frame's rows go top first; the window's go up.
    GL_CALL(glBlitFramebuffer(0, 0, frame_.width, frame_.height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR));
    context_->Swap();
    // Read and draw framebuffers were bound apart from BindTarget, and the viewport is the
    // window's. Forgetting the target makes the next line set both again.
    bound_ = nullptr;
    BindTarget(0);
  }

 private:
  // Differs from the -1 FindProgram gives for an unknown name, though ProgramOf draws magenta for
  // either.
  static constexpr ProgramId kMagenta = -2;

  void Use() {
    if (!context_->MakeCurrent()) Log::Error("cannot make the drawing context current");
  }

  // Needs t's framebuffer bound and its size set, as it attaches to whatever framebuffer is bound.
  void AttachDepthStencil(Target& t) {
    GL_CALL(glGenRenderbuffers(1, &t.depthStencil));
    GL_CALL(glBindRenderbuffer(GL_RENDERBUFFER, t.depthStencil));
    GL_CALL(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height));
    GL_CALL(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depthStencil));
  }

  // Leaves t zeroed, so deleting it a second time does nothing.
  void DeleteTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depthStencil) glDeleteRenderbuffers(1, &t.depthStencil);
    // A frame's colour is a renderbuffer; a target's is a texture, which its owner destroys.
    if (&t == &frame_ && t.colour) glDeleteRenderbuffers(1, &t.colour);
    t = Target{};
  }

  // Compiles and links once. The outcome is remembered either way, so a broken program is logged
  // once and not tried again on each draw.
  bool Build(Program& p) {
    if (p.tried) return !p.failed;
    p.tried = true;
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, p.vertex, log);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, p.fragment, log) : 0;
    if (vs && fs) {
      p.id = glCreateProgram();
      GL_CALL(glAttachShader(p.id, vs));
      GL_CALL(glAttachShader(p.id, fs));
      GL_CALL(glLinkProgram(p.id));
      GLint ok = 0;
      glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
      if (!ok) {
        char buffer[1024] = {};
        glGetProgramInfoLog(p.id, sizeof buffer, nullptr, buffer);
        log = std::string("link: ") + buffer;
        glDeleteProgram(p.id);
        p.id = 0;
      }
    }
    // A linked program no longer needs its shaders. GL frees them once the program they are
    // attached to is deleted.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!p.id) {
      p.failed = true;
      while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
      Log::Error("shader program " + p.name + " failed to build (" + log + "); drawn with the " +
                 (&p == &programs_[0] ? std::string("magenta fallback") : "default program"));
      return false;
    }
    p.targetSize = glGetUniformLocation(p.id, "uTargetSize");
    p.mainTex = glGetUniformLocation(p.id, "_MainTex");
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      char name[256] = {};
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
      std::string n = name;
      // GL lists an array under its first element, so "name[0]" is stored as "name", the form a
      // material's entry would be looked up by.
      if (const size_t bracket = n.find('['); bracket != std::string::npos) n.resize(bracket);
      p.uniforms[n] = Program::Uniform{glGetUniformLocation(p.id, name), type};
    }
    return true;
  }

  // Falls back from the asked program to the default and then to magenta. Null comes back only
  // when magenta cannot be built either, and Apply then returns without setting anything.
  Program* ProgramOf(ProgramId id) {
    if (id == kMagenta || id < 0 || static_cast<size_t>(id) >= programs_.size()) {
      if (!magenta_.tried) Build(magenta_);
      return magenta_.id ? &magenta_ : nullptr;
    }
    Program& p = programs_[static_cast<size_t>(id)];
    if (Build(p)) return &p;
    return Build(programs_[0]) ? &programs_[0] : ProgramOf(kMagenta);
  }

  // Needs p to be the program in use, because glUniform calls act on the current one. Apply calls
  // it after glUseProgram for that reason.
  void ResetCustom(Program& p) {
    p.hasApplied = false;
    p.applied.entries.clear();
    for (const auto& [name, u] : p.uniforms) {
      // These two belong to the device. Apply has already set them, and would not set them again
      // while program and target stay the same.
      if (u.location == p.targetSize || u.location == p.mainTex) continue;
      switch (u.type) {
        case GL_FLOAT: GL_CALL(glUniform1f(u.location, 0)); break;
        case GL_FLOAT_VEC2: GL_CALL(glUniform2f(u.location, 0, 0)); break;
        case GL_FLOAT_VEC3: GL_CALL(glUniform3f(u.location, 0, 0, 0)); break;
        case GL_FLOAT_VEC4: GL_CALL(glUniform4f(u.location, 0, 0, 0, 0)); break;
        case GL_INT:
        case GL_BOOL: GL_CALL(glUniform1i(u.location, 0)); break;
        default: break;
      }
    }
  }

  // Targets are drawn upside down, so that their rows go top first like every uploaded texture and a
  // read-back needs no flipping.
  bool Flipped() const { return bound_ != nullptr; }

  void ApplyScissor(const ScissorRect& given) {
    ScissorRect s = given;
    // The rectangle must be mirrored along with the drawing: in a target 100 high, y 10 with
    // height 20 becomes 100 - 10 - 20 = 70.
    if (s.enabled && Flipped()) s.y = bound_->height - s.y - s.height;
    if (s.enabled) {
      if (!scissorOn_) GL_CALL(glEnable(GL_SCISSOR_TEST));
      scissorOn_ = true;
      // The mirrored rectangle is what gets compared, so the same request in a target of another
      // height is sent again. GL refuses negative sizes, so they become 0, which draws nothing.
      if (!(scissor_ == s)) GL_CALL(glScissor(s.x, s.y, std::max(0, s.width), std::max(0, s.height)));
      scissor_ = s;
    } else if (scissorOn_) {
      GL_CALL(glDisable(GL_SCISSOR_TEST));
      scissorOn_ = false;
    }
  }

  // Brings GL to the state one batch needs, sending only what differs from the mirrors. The
  // program comes first, because the uniform calls after it act on the program in use.
  void Apply(const DrawState& s) {
    Program* p = ProgramOf(s.program);
    if (!p) return;
    // The size and the flip are stored inside each program, so a change of target has to be sent
    // even when the program stays.
    if (p != currentProgram_ || targetW_ != targetWidth() || targetH_ != targetHeight() || flipped_ != Flipped()) {
      flipped_ = Flipped();
      GL_CALL(glUseProgram(p->id));
      currentProgram_ = p;
      targetW_ = targetWidth(), targetH_ = targetHeight();
      if (p->targetSize >= 0)
        GL_CALL(glUniform3f(p->targetSize, float(targetW_), float(targetH_), Flipped() ? -1.f : 1.f));
      if (p->mainTex >= 0) GL_CALL(glUniform1i(p->mainTex, 0));
    }
    // Values a material set stay in the program: a draw with other (or no) values starts from zero, as
    // a property nobody set reads.
    const bool same = s.uniforms ? p->hasApplied && p->applied == *s.uniforms : !p->hasApplied;
    // The new list may leave out something the old one set: after a material with A = 2, one that
    // sets only B must find A back at 0.
    if (!same && p->hasApplied) ResetCustom(*p);
    if (!same && s.uniforms) {
      p->applied = *s.uniforms;
      p->hasApplied = true;
      // Unit 0 is kept for the batch's own texture, so the material's textures take units from 1
      // up, in list order.
      int unit = 1;
      for (const UniformValues::Entry& e : s.uniforms->entries) {
        auto it = p->uniforms.find(e.name);
        if (it == p->uniforms.end()) continue;  // the program does not read it
        const GLint at = it->second.location;
        // The uniform's own type decides: a value set as a float reaches an int uniform as an int.
        const float f = e.kind == 2 ? float(e.i) : e.v[0];
        // Rounds to the nearest whole number, so 1.6 reaches an int uniform as 2.
        const int n = e.kind == 2 ? e.i : static_cast<int>(std::lround(e.v[0]));
        switch (it->second.type) {
          case GL_FLOAT: GL_CALL(glUniform1f(at, f)); break;
          case GL_FLOAT_VEC2: GL_CALL(glUniform2f(at, e.v[0], e.v[1])); break;
          case GL_FLOAT_VEC3: GL_CALL(glUniform3f(at, e.v[0], e.v[1], e.v[2])); break;
          case GL_FLOAT_VEC4: GL_CALL(glUniform4f(at, e.v[0], e.v[1], e.v[2], e.v[3])); break;
          case GL_INT:
          case GL_BOOL: GL_CALL(glUniform1i(at, n)); break;
          case GL_SAMPLER_2D:
            if (e.kind != 3) break;
            GL_CALL(glActiveTexture(GL_TEXTURE0 + unit));
            GL_CALL(glBindTexture(GL_TEXTURE_2D, e.texture));
            GL_CALL(glUniform1i(at, unit));
            // boundTexture_ describes unit 0 only, and the binds elsewhere in the device assume
            // that unit is active.
            GL_CALL(glActiveTexture(GL_TEXTURE0));
            ++unit;
            break;
          default: break;
        }
      }
    }
    if (s.texture != boundTexture_) {
      GL_CALL(glBindTexture(GL_TEXTURE_2D, s.texture));
      boundTexture_ = s.texture;
    }
    // GL starts with blending off while blend_ starts as Alpha. Without blendKnown_ a first Alpha
    // draw would look already set and be drawn unblended.
    if (s.blend != blend_ || !blendKnown_) {
      blendKnown_ = true;
      blend_ = s.blend;
      if (s.blend == BlendMode::Replace) {
        GL_CALL(glDisable(GL_BLEND));
      } else {
        GL_CALL(glEnable(GL_BLEND));
        // Source colours are taken as premultiplied, hence GL_ONE for the source: 0.5 at alpha 0.5
        // over 1 gives 0.5 + 1 * 0.5 = 1.
        if (s.blend == BlendMode::Additive) GL_CALL(glBlendFunc(GL_ONE, GL_ONE));
        else GL_CALL(glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA));
      }
    }
    ApplyScissor(s.scissor);
    // The frame stays opaque: it is cleared so, and draws never write its alpha (so read-back needs no
    // conversion). Targets keep what is drawn into them.
    const int mask = !s.colorWrite ? 0 : bound_ == &frame_ ? 1 : 2;
    if (mask != colorMask_) {
      const GLboolean rgb = mask ? GL_TRUE : GL_FALSE, alpha = mask == 2 ? GL_TRUE : GL_FALSE;
      GL_CALL(glColorMask(rgb, rgb, rgb, alpha));
      colorMask_ = mask;
    }
    // As with blending, the flag forces the first state through, whatever the mirror starts with.
    if (!(s.stencil == stencil_) || !stencilKnown_) {
      stencilKnown_ = true;
      stencil_ = s.stencil;
      switch (s.stencil.mode) {
        case StencilState::Mode::Off:
          GL_CALL(glDisable(GL_STENCIL_TEST));
          break;
        // Stores ref in the stencil at each pixel the batch covers, whatever was there. With
        // colorWrite off, it marks a shape without showing it.
        case StencilState::Mode::Write:
          GL_CALL(glEnable(GL_STENCIL_TEST));
          GL_CALL(glStencilMask(0xFF));
          GL_CALL(glStencilFunc(GL_ALWAYS, s.stencil.ref, 0xFF));
          GL_CALL(glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE));
          break;
        // Draws only where the stencil holds exactly ref and leaves the stencil unchanged, so
        // several batches can be clipped by the same marked shape.
        case StencilState::Mode::Equal:
          GL_CALL(glEnable(GL_STENCIL_TEST));
          GL_CALL(glStencilMask(0x00));
          GL_CALL(glStencilFunc(GL_EQUAL, s.stencil.ref, 0xFF));
          GL_CALL(glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP));
          break;
      }
    }
  }

  std::unique_ptr<GraphicsContext> context_;
  std::string description_;
  GLint maxTextureSize_ = 0;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  // Lists the live textures with their formats. UpdateTexture picks the upload format from it and
  // the destructor uses it to free what is left.
  std::unordered_map<GLuint, TextureFormat> formats_;
  // Grows but never shrinks, so an index stays a valid id. Growth can move the elements, so a
  // Program pointer must not be kept across RegisterProgram.
  std::vector<Program> programs_;
  std::map<std::string, int> names_;
  Program magenta_;
  Target frame_;
  // A map keeps its entries in place while others come and go, which lets bound_ point into it.
  std::map<GLuint, Target> targets_;
  Target* bound_ = nullptr;
  Program* currentProgram_ = nullptr;
  int targetW_ = 0, targetH_ = 0;
  bool flipped_ = false;
  GLuint boundTexture_ = 0;
  BlendMode blend_ = BlendMode::Alpha;
  bool blendKnown_ = false;
  ScissorRect scissor_;
  bool scissorOn_ = false;
  int colorMask_ = 2;  // 0 nothing, 1 colour without alpha, 2 everything
  StencilState stencil_;
  bool stencilKnown_ = false;
};

}  // namespace
}  // namespace gles

// Takes the context over in any case: when Init fails, the device is destroyed and the context
// goes with it.
std::unique_ptr<RenderDevice> CreateGlesDevice(std::unique_ptr<GraphicsContext> context, std::string& error) {
  if (!context) {
    error = "no context";
    return nullptr;
  }
  auto device = std::make_unique<gles::GlesDevice>(std::move(context));
  if (!device->Init(error)) return nullptr;
  return device;
}

}  // namespace engine
