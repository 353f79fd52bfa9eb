// GLES2Renderer: draws the Renderer's batches with OpenGL ES 2 (also WebGL 1 and a desktop GL 2.1
// context): a shader with position, texture coordinates and colour, and one without the colour
// for batches nothing tints; one draw call per batch; textures uploaded from their pixels on first
// use and again whenever their version changes, sampled nearest for batches that draw their
// texels one to one onto pixels and linearly otherwise; a texture that can get its pixels again
// drops them after the upload; a destroyed texture's GPU copy is deleted at the next frame. A
// painted texture (an atlas page) is uploaded piece by piece.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class GLES2Renderer : public Renderer {
 public:
  GLES2Renderer();
  ~GLES2Renderer() override;

  // Compiles the shader and creates the buffers in the current GL context. Returns false (after
  // logging why) when the context cannot run it; the renderer then draws nothing.
  [[nodiscard]] bool init();
  // Optional, before init(): hands the shaders to the driver to compile and link and returns
  // without waiting for them, so the caller can do other work meanwhile (a browser compiles them
  // in its GPU process); init() then only reads the outcome. Needs the current GL context.
  void startInit();
  bool isReady() const { return program_ != 0; }

  // Starts the frame (GPU copies of destroyed textures are deleted here).
  void beginFrame(int pixelWidth, int pixelHeight, const Size& designSize) override;

  // Deletes every GL texture this renderer uploaded (before the context goes away or the texture
  // cache is emptied). Textures still alive upload again on their next use.
  void releaseTextures();
  // Deletes the shader, buffers and textures; call while the context is still current.
  void shutdown();

  // Reads the current framebuffer's pixels as RGBA8, top row first, alpha forced opaque.
  static bool readPixels(int width, int height, std::vector<uint8_t>& rgba);

  // Texture uploads so far (first uses and re-uploads after a change).
  unsigned long uploadCount() const { return uploads_; }

  // GL_RENDERER and GL_VERSION of the context init() ran in.
  const std::string& glDescription() const { return description_; }

 protected:
  // Clears the bars outside the viewport (if any) to their colour and the viewport to black,
  // and sets up the shaders' state for the frame's batches.
  void beginSubmit() override;
  void submit(Texture* texture, const BlendFunc& blend, const std::vector<Quad>& quads,
              const Rect* clip) override;
  void releaseTexturesExcept(const std::set<const Texture*>& kept) override;

 public:
  bool uploadAhead(const std::vector<Texture*>& pages) override;

 private:
  struct Uploaded {
    unsigned handle = 0;
    unsigned version = 0;
    bool nearest = false;  // the filter its sampling is set to (else linear)
    size_t partsUp = 0;    // of a painted texture going up in parts
    bool partial = false;  // some of its parts are not up yet: never drawn so
  };
  // Binds the texture's GL copy, uploading it first when needed (the rest of a texture going up
  // in parts); nullptr when there is none (an empty texture, or pixels that cannot be had), for
  // the white texture to stand in.
  Uploaded* textureFor(Texture* texture);
  // A shader program handed to the driver whose status has not been read yet.
  struct PendingProgram {
    unsigned program = 0, vertexShader = 0, fragmentShader = 0;
  };
  static PendingProgram submitProgram(const char* vertex, const char* fragment, bool gles);
  static unsigned finishProgram(PendingProgram& pending);
  void dropPendingPrograms();
  // Whether this renderer holds the texture's present version (perhaps only partly up).
  Uploaded* current(const Texture* texture);
  // Makes the GL texture (a painted one's storage only, its parts to follow) and binds it.
  Uploaded& beginUpload(Texture* texture, bool painted);
  // Puts up the texture's next parts (bound) until budget pixels are put, or only those ready
  // when readyOnly; returns the pixels put. The last one done, the texture is whole.
  size_t putParts(Texture* texture, Uploaded& up, size_t budget, bool readyOnly);
  void deleteDoomedTextures();
  void applyProjection();

  unsigned program_ = 0;       // tinted: texture times vertex colour
  unsigned plainProgram_ = 0;  // the texture's colours as they are
  unsigned currentProgram_ = 0;
  PendingProgram pendingTinted_, pendingPlain_;  // between startInit() and init()
  int locProjection_ = -1, locSampler_ = -1;
  int locPlainProjection_ = -1, locPlainSampler_ = -1;
  int attrPosition_ = -1, attrTexCoord_ = -1, attrColor_ = -1;
  unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
  unsigned whiteTexture_ = 0;
  std::unordered_map<const Texture*, Uploaded> uploaded_;
  std::vector<unsigned> doomed_;  // GPU copies of destroyed textures, deleted at the next frame
  int destroyObserver_ = 0;
  std::string description_;
  float scaleX_ = 1, scaleY_ = 1;  // pixels per design unit this frame
  unsigned long uploads_ = 0;
};

}  // namespace engine
