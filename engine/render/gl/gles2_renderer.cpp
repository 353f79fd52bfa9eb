// GLES2Renderer: the one GL backend. Everything here is in the common subset of OpenGL ES 2,
// WebGL 1 and desktop GL 2.1: vertex buffers (no client arrays), 16-bit indices, no mipmaps,
// CLAMP_TO_EDGE so non-power-of-two images work everywhere.
#include "engine/render/gl/gles2_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/scene/blend_factor.h"

namespace engine {

namespace {

static_assert(sizeof(QuadVertex) == 20, "QuadVertex is uploaded as is");
static_assert(sizeof(Quad) == 4 * sizeof(QuadVertex), "Quad is four packed vertices");
// Blend functions reach glBlendFuncSeparate as they are.
static_assert(kBlendZero == GL_ZERO && kBlendOne == GL_ONE && kBlendSrcColor == GL_SRC_COLOR &&
                  kBlendSrcAlpha == GL_SRC_ALPHA &&
                  kBlendOneMinusSrcAlpha == GL_ONE_MINUS_SRC_ALPHA &&
                  kBlendDstColor == GL_DST_COLOR &&
                  kBlendSrcAlphaSaturate == GL_SRC_ALPHA_SATURATE &&
                  kBlendConstantColor == GL_CONSTANT_COLOR &&
                  kBlendOneMinusConstantAlpha == GL_ONE_MINUS_CONSTANT_ALPHA,
              "blend factors are GL's");

// 16-bit indices reach 65536 vertices; a larger batch is drawn in slices.
constexpr size_t kMaxQuadsPerDraw = 16383;

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
  v_texCoord = a_texCoord;
  v_color = a_color;
}
)";

const char* kFragmentShader = R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// For batches no vertex colour tints: a software rasteriser spends a good part of each pixel on
// interpolating and multiplying the colour.
const char* kPlainVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying vec2 v_texCoord;
void main() {
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
  v_texCoord = a_texCoord;
}
)";

const char* kPlainFragmentShader = R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

bool isGLES() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version != nullptr && std::strncmp(version, "OpenGL ES", 9) == 0;
}

// Hands a shader to the driver to compile; its status is read later (checkProgram), so that the
// caller need not wait for the compiler here.
GLuint submitShader(GLenum type, const char* body, bool gles) {
  // GLSL ES wants a default float precision in fragment shaders; desktop GLSL 1.20 knows none.
  const char* prefix =
      gles ? (type == GL_FRAGMENT_SHADER ? "#version 100\nprecision mediump float;\n"
                                         : "#version 100\n")
           : "#version 120\n";
  const char* sources[2] = {prefix, body};
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 2, sources, nullptr);
  glCompileShader(shader);
  return shader;
}

void setFilter(bool nearest) {
  const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void setTextureParameters() {
  setFilter(false);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// A painted texture (an atlas page) goes up piece by piece, never whole in memory as RGBA.
bool isPainted(const Texture* texture) {
  return texture->getPixels().empty() && texture->hasPainter();
}

}  // namespace

// Compiles both shaders and links them with the renderer's fixed attribute slots, without reading
// any status (a status read waits for the driver).
GLES2Renderer::PendingProgram GLES2Renderer::submitProgram(const char* vertex, const char* fragment,
                                                           bool gles) {
  PendingProgram p;
  p.vertexShader = submitShader(GL_VERTEX_SHADER, vertex, gles);
  p.fragmentShader = submitShader(GL_FRAGMENT_SHADER, fragment, gles);
  p.program = glCreateProgram();
  glAttachShader(p.program, p.vertexShader);
  glAttachShader(p.program, p.fragmentShader);
  // Fixed attribute slots: position must be 0 on some desktop drivers.
  glBindAttribLocation(p.program, 0, "a_position");
  glBindAttribLocation(p.program, 1, "a_texCoord");
  glBindAttribLocation(p.program, 2, "a_color");
  glLinkProgram(p.program);
  return p;
}

// The linked program, or 0 after logging why not (a shader that did not compile, else the link);
// the shaders are deleted either way.
unsigned GLES2Renderer::finishProgram(PendingProgram& p) {
  GLuint program = p.program;
  GLint linked = GL_FALSE;
  if (program != 0) glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked && program != 0) {
    bool told = false;
    for (GLuint shader : {p.vertexShader, p.fragmentShader}) {
      GLint ok = GL_FALSE;
      glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
      if (ok || told) continue;
      char info[1024] = {0};
      glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
      logError("gles2 renderer: %s shader did not compile: %s",
               shader == p.vertexShader ? "vertex" : "fragment", info);
      told = true;
    }
    if (!told) {
      char info[1024] = {0};
      glGetProgramInfoLog(program, sizeof info - 1, nullptr, info);
      logError("gles2 renderer: shader program did not link: %s", info);
    }
  }
  if (p.vertexShader) glDeleteShader(p.vertexShader);
  if (p.fragmentShader) glDeleteShader(p.fragmentShader);
  if (!linked && program != 0) glDeleteProgram(program);
  p = PendingProgram{};
  return linked ? program : 0;
}

void GLES2Renderer::dropPendingPrograms() {
  for (PendingProgram* p : {&pendingTinted_, &pendingPlain_}) {
    if (p->vertexShader) glDeleteShader(p->vertexShader);
    if (p->fragmentShader) glDeleteShader(p->fragmentShader);
    if (p->program) glDeleteProgram(p->program);
    *p = PendingProgram{};
  }
}

GLES2Renderer::GLES2Renderer() = default;

GLES2Renderer::~GLES2Renderer() {
  // The context may already be gone; GL objects die with it. shutdown() frees them explicitly.
  if (destroyObserver_ != 0) Texture::removeDestroyObserver(destroyObserver_);
}

void GLES2Renderer::startInit() {
  if (program_ != 0 || pendingTinted_.program != 0) return;
  // Without a current context init() says so.
  if (glGetString(GL_RENDERER) == nullptr) return;
  // Errors left by earlier calls (e.g. on objects of a lost context) must not count as ours.
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
  }
  const bool gles = isGLES();
  pendingTinted_ = submitProgram(kVertexShader, kFragmentShader, gles);
  pendingPlain_ = submitProgram(kPlainVertexShader, kPlainFragmentShader, gles);
}

bool GLES2Renderer::init() {
  if (program_ != 0) return true;
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (renderer == nullptr || version == nullptr) {
    logError("gles2 renderer: no current GL context");
    return false;
  }
  description_ = std::string(renderer) + " | " + version;
  startInit();
  const GLuint tinted = finishProgram(pendingTinted_);
  const GLuint plain = tinted != 0 ? finishProgram(pendingPlain_) : 0;
  if (plain == 0) {
    if (tinted != 0) glDeleteProgram(tinted);
    dropPendingPrograms();
    return false;
  }
  program_ = tinted;
  plainProgram_ = plain;
  attrPosition_ = 0;
  attrTexCoord_ = 1;
  attrColor_ = 2;
  locProjection_ = glGetUniformLocation(program_, "u_projection");
  locSampler_ = glGetUniformLocation(program_, "u_texture");
  locPlainProjection_ = glGetUniformLocation(plainProgram_, "u_projection");
  locPlainSampler_ = glGetUniformLocation(plainProgram_, "u_texture");

  if (destroyObserver_ == 0) {
    // A texture that dies takes its GPU copy along, deleted at the next frame (when this
    // renderer's context is surely current).
    destroyObserver_ = Texture::addDestroyObserver([this](const Texture* texture) {
      auto it = uploaded_.find(texture);
      if (it == uploaded_.end()) return;
      if (it->second.handle != 0) doomed_.push_back(it->second.handle);
      uploaded_.erase(it);
    });
  }

  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  std::vector<uint16_t> indices(kMaxQuadsPerDraw * 6);
  for (size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
    // Vertex order per quad: bl, br, tl, tr.
    uint16_t base = static_cast<uint16_t>(q * 4);
    uint16_t* i = &indices[q * 6];
    i[0] = base;
    i[1] = base + 1;
    i[2] = base + 2;
    i[3] = base + 1;
    i[4] = base + 3;
    i[5] = base + 2;
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint16_t), indices.data(),
               GL_STATIC_DRAW);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  setTextureParameters();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    logWarning("gles2 renderer: GL error 0x%04x while setting up", err);
    shutdown();
    return false;
  }
  requestRepaint();
  return true;
}

void GLES2Renderer::releaseTextures() {
  // Whatever the framebuffer shows may go with the textures (a lost or new context).
  requestRepaint();
  for (auto& entry : uploaded_) {
    if (entry.second.handle != 0) glDeleteTextures(1, &entry.second.handle);
  }
  uploaded_.clear();
  deleteDoomedTextures();
}

void GLES2Renderer::releaseTexturesExcept(const std::set<const Texture*>& kept) {
  for (auto it = uploaded_.begin(); it != uploaded_.end();) {
    if (kept.count(it->first) != 0) {
      ++it;
      continue;
    }
    if (it->second.handle != 0) glDeleteTextures(1, &it->second.handle);
    it = uploaded_.erase(it);
  }
}

void GLES2Renderer::deleteDoomedTextures() {
  if (doomed_.empty()) return;
  glDeleteTextures(static_cast<GLsizei>(doomed_.size()), doomed_.data());
  doomed_.clear();
}

void GLES2Renderer::shutdown() {
  releaseTextures();
  dropPendingPrograms();
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
  if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
  if (program_) glDeleteProgram(program_);
  if (plainProgram_) glDeleteProgram(plainProgram_);
  whiteTexture_ = vertexBuffer_ = indexBuffer_ = program_ = plainProgram_ = 0;
  if (destroyObserver_ != 0) Texture::removeDestroyObserver(destroyObserver_);
  destroyObserver_ = 0;
}

void GLES2Renderer::beginFrame(int pixelWidth, int pixelHeight, const Size& designSize) {
  Renderer::beginFrame(pixelWidth, pixelHeight, designSize);
  if (program_ != 0) deleteDoomedTextures();
}

void GLES2Renderer::beginSubmit() {
  glDisable(GL_SCISSOR_TEST);
  const bool bars = viewX_ != 0 || viewY_ != 0 || viewW_ != pixelWidth_ || viewH_ != pixelHeight_;
  if (const PixelRect* d = damage()) {
    // A partial frame: the bars and the view outside the damage keep their pixels.
    glEnable(GL_SCISSOR_TEST);
    glScissor(d->x, d->y, d->w, d->h);
  } else if (bars) {
    // The bars are a clear of the whole framebuffer in their colour: no draw call.
    glClearColor(barColor_.r / 255.0f, barColor_.g / 255.0f, barColor_.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewX_, viewY_, viewW_, viewH_);
  }
  glViewport(viewX_, viewY_, viewW_, viewH_);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  if (program_ == 0) return;

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glEnableVertexAttribArray(attrPosition_);
  glEnableVertexAttribArray(attrTexCoord_);
  glEnableVertexAttribArray(attrColor_);
  glVertexAttribPointer(attrPosition_, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, x)));
  glVertexAttribPointer(attrTexCoord_, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, u)));
  glVertexAttribPointer(attrColor_, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                        reinterpret_cast<const void*>(offsetof(QuadVertex, r)));
  applyProjection();
}

void GLES2Renderer::applyProjection() {
  float w = designSize_.width > 0 ? designSize_.width : static_cast<float>(pixelWidth_);
  float h = designSize_.height > 0 ? designSize_.height : static_cast<float>(pixelHeight_);
  if (w <= 0) w = 1;
  if (h <= 0) h = 1;
  scaleX_ = viewW_ / w;
  scaleY_ = viewH_ / h;
  // Column-major orthographic projection of (0..w, 0..h) onto clip space.
  const float m[16] = {2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
  glUseProgram(plainProgram_);
  glUniform1i(locPlainSampler_, 0);
  glUniformMatrix4fv(locPlainProjection_, 1, GL_FALSE, m);
  glUseProgram(program_);
  glUniform1i(locSampler_, 0);
  glUniformMatrix4fv(locProjection_, 1, GL_FALSE, m);
  currentProgram_ = program_;
}

GLES2Renderer::Uploaded* GLES2Renderer::current(const Texture* texture) {
  // Current when this renderer uploaded the texture's present version and the texture still
  // names the same GL object (a fresh texture at a reused address names none).
  auto found = uploaded_.find(texture);
  if (found != uploaded_.end() && found->second.handle != 0 &&
      texture->gpuHandle == found->second.handle &&
      found->second.version == texture->getVersion()) {
    return &found->second;
  }
  return nullptr;
}

GLES2Renderer::Uploaded& GLES2Renderer::beginUpload(Texture* texture, bool painted) {
  Uploaded& up = uploaded_[texture];
  // A new version goes into a new GL texture: replacing the pixels of one the frames before
  // may still be drawing from would wait for them. The old one goes at the next frame.
  if (up.handle != 0) doomed_.push_back(up.handle);
  glGenTextures(1, &up.handle);
  glBindTexture(GL_TEXTURE_2D, up.handle);
  setTextureParameters();
  up.nearest = false;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->getWidth(), texture->getHeight(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, painted ? nullptr : texture->getPixels().data());
  up.version = texture->getVersion();
  up.partsUp = 0;
  up.partial = painted;
  ++uploads_;
  texture->gpuHandle = up.handle;
  texture->gpuVersion = up.version;
  // The GPU holds them now; a texture that can get them again frees its copy.
  if (!painted) texture->dropPixels();
  return up;
}

size_t GLES2Renderer::putParts(Texture* texture, Uploaded& up, size_t budget, bool readyOnly) {
  size_t put = 0;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const size_t count = texture->partCount();
  while (up.partsUp < count && put < budget) {
    if (readyOnly && !texture->partReady(up.partsUp)) break;
    // A part that cannot be had is logged by the painter and put clear.
    texture->paintPart(up.partsUp, [&put](int x, int y, int w, int h, const uint8_t* rgba) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      put += static_cast<size_t>(w) * static_cast<size_t>(h);
    });
    ++up.partsUp;
  }
  if (up.partsUp >= count) up.partial = false;
  return put;
}

GLES2Renderer::Uploaded* GLES2Renderer::textureFor(Texture* texture) {
  if (texture == nullptr || texture->getWidth() <= 0 || texture->getHeight() <= 0) return nullptr;
  if (Uploaded* up = current(texture)) {
    glBindTexture(GL_TEXTURE_2D, up->handle);
    // Drawn now: whatever of it is not up yet goes up first.
    if (up->partial) putParts(texture, *up, SIZE_MAX, false);
    return up;
  }
  const bool painted = isPainted(texture);
  // Pixels dropped after an earlier upload come back (e.g. after a lost context).
  if (!painted && !texture->ensurePixels()) return nullptr;
  Uploaded& up = beginUpload(texture, painted);
  if (painted) putParts(texture, up, SIZE_MAX, false);
  return &up;
}

bool GLES2Renderer::uploadAhead(const std::vector<Texture*>& pages) {
  const size_t budget = uploadAheadBudget();
  if (budget == 0 || program_ == 0) return true;
  size_t spent = 0;
  bool all = true;
  for (Texture* texture : pages) {
    if (texture->getWidth() <= 0 || texture->getHeight() <= 0) continue;
    Uploaded* up = current(texture);
    if (up != nullptr && !up->partial) continue;
    // A texture with a GL copy of an older version (a glyph page that grew) is left to its
    // draw: replacing it now, just after this frame's draws from it, would wait for them.
    if (up == nullptr && texture->gpuHandle != 0) {
      auto found = uploaded_.find(texture);
      if (found != uploaded_.end() && found->second.handle == texture->gpuHandle) continue;
    }
    if (spent >= budget) {
      all = false;
      break;
    }
    if (up == nullptr) {
      // Only painted textures and pixels in memory: getting dropped ones back would decode here.
      const bool painted = isPainted(texture);
      if (!painted && texture->getPixels().empty()) continue;
      // Making the storage costs about as much as filling it (the driver clears it), and it is one
      // call: one that does not fit in what is left of this frame's budget starts the next frame.
      const size_t storage =
          static_cast<size_t>(texture->getWidth()) * static_cast<size_t>(texture->getHeight());
      if (spent > 0 && spent + storage > budget) {
        all = false;
        break;
      }
      spent += storage;
      up = &beginUpload(texture, painted);
      if (!painted) continue;
    } else {
      glBindTexture(GL_TEXTURE_2D, up->handle);
    }
    spent += putParts(texture, *up, budget > spent ? budget - spent : 0, true);
    if (up->partial) all = false;
  }
  return all;
}

void GLES2Renderer::submit(Texture* texture, const BlendFunc& blend, const std::vector<Quad>& quads,
                           const Rect* clip) {
  if (program_ == 0 || quads.empty()) return;

  const BatchStyle& style = batchStyle();
  Uploaded* up = textureFor(texture);
  if (up == nullptr) {
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  } else if (up->nearest != style.texelExact) {
    // Texels drawn one to one onto pixels look the same sampled nearest, which costs less.
    setFilter(style.texelExact);
    up->nearest = style.texelExact;
  }
  const unsigned program = style.tinted ? program_ : plainProgram_;
  if (program != currentProgram_) {
    glUseProgram(program);
    currentProgram_ = program;
  }
  if (blend.isOpaque()) {
    // Opaque pixels replace what is below; alpha 255 keeps the framebuffer opaque.
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    // Destination alpha stays opaque whatever the colour blend, so the framebuffer never turns
    // see-through (a browser canvas would show the page behind it).
    glBlendFuncSeparate(blend.src, blend.dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }

  const PixelRect* redraw = damage();  // the partial frame's pixels, if any
  if (clip != nullptr) {
    int x0 = viewX_ + static_cast<int>(std::lround(clip->getMinX() * scaleX_));
    int y0 = viewY_ + static_cast<int>(std::lround(clip->getMinY() * scaleY_));
    int x1 = viewX_ + static_cast<int>(std::lround(clip->getMaxX() * scaleX_));
    int y1 = viewY_ + static_cast<int>(std::lround(clip->getMaxY() * scaleY_));
    if (redraw != nullptr) {
      x0 = std::max(x0, redraw->x);
      y0 = std::max(y0, redraw->y);
      x1 = std::min(x1, redraw->x + redraw->w);
      y1 = std::min(y1, redraw->y + redraw->h);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  } else if (redraw != nullptr) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(redraw->x, redraw->y, redraw->w, redraw->h);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }

  for (size_t first = 0; first < quads.size(); first += kMaxQuadsPerDraw) {
    size_t count = std::min(kMaxQuadsPerDraw, quads.size() - first);
    glBufferData(GL_ARRAY_BUFFER, count * sizeof(Quad), &quads[first], GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT, nullptr);
  }
}

bool GLES2Renderer::readPixels(int width, int height, std::vector<uint8_t>& rgba) {
  rgba.clear();
  if (width <= 0 || height <= 0) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    logWarning("gles2 renderer: reading the framebuffer failed (GL error 0x%04x)", err);
    return false;
  }
  // GL rows run bottom to top; images top to bottom.
  rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::memcpy(&rgba[static_cast<size_t>(y) * row],
                &raw[static_cast<size_t>(height - 1 - y) * row], row);
  }
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace engine
