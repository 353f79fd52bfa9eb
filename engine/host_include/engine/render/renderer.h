// Renderer: receives textured, tinted quads in world (design) coordinates and batches quads of
// the same texture, blend mode and clip into one draw call: a quad joins an earlier batch of its
// kind when nothing drawn since overlaps it, so the picture is the same. Quads wholly outside the
// frame or the clip are dropped, fully opaque ones are drawn without blending (unless they can
// join a blended batch of their texture: the same pixels for one draw call less). A solid colour
// joins a batch of any texture with a solid texel (e.g. a glyph page) as it would one of the
// white texture. Each batch also says whether any vertex colour tints it and whether every quad
// maps its texels one to one onto whole pixels (so a backend may skip the colour multiply and
// sample the nearest texel, which then gives the same picture for less work). Counts draw calls
// and quads per frame. Backends (GLES2, or none) implement submit(), called at endFrame().
// A host may ask it to leave out frames that would show what is already shown: the frame's
// batches are compared with the last presented frame's, and when they are equal nothing is
// submitted and the host need not swap. A host whose framebuffer keeps its pixels between frames
// may also ask it to redraw only the pixels a changed frame's differing quads cover.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/scene/blend_factor.h"

namespace engine {

class Texture;

struct QuadVertex {
  float x, y;  // world coordinates, design units
  float u, v;  // texture coordinates (v = 0 at the image's top row)
  uint8_t r, g, b, a;
};

struct Quad {
  QuadVertex bl, br, tl, tr;
};

struct BlendFunc {
  unsigned src = kBlendSrcAlpha;
  unsigned dst = kBlendOneMinusSrcAlpha;
  bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  bool operator!=(const BlendFunc& o) const { return !(*this == o); }
  // Blending off: the source replaces the destination (ONE, ZERO). The renderer uses it for opaque
  // quads of the default blend, whose result is the same.
  static BlendFunc opaque() { return BlendFunc{kBlendOne, kBlendZero}; }
  bool isOpaque() const { return src == kBlendOne && dst == kBlendZero; }
};

// What a batch needs beyond its texture, blend and clip.
struct BatchStyle {
  // Some vertex colour is not opaque white: the texture's colours are multiplied by it.
  bool tinted = false;
  // Every quad is axis-aligned and maps its texels one to one onto whole framebuffer pixels, so
  // each pixel centre falls on a texel centre: nearest sampling gives what linear filtering gives.
  bool texelExact = false;
};

struct FrameStats {
  unsigned drawCalls = 0;
  unsigned quads = 0;
  // Whether the frame redrew only its damaged rectangle (see setPartialRedraw), and how many
  // framebuffer pixels it redrew: the view's in a full frame, the rectangle's in a partial one,
  // none in a frame left out.
  bool partial = false;
  unsigned long redrawnPixels = 0;
};

class Renderer {
 public:
  Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  virtual ~Renderer();

  // Where the next frames show the design area: a rectangle of framebuffer pixels (origin
  // bottom left); the framebuffer outside it is cleared to barColor. An empty rectangle (the
  // default) is the whole framebuffer, cleared to black.
  void setViewport(const Rect& pixels, const Color4B& barColor);
  // Starts a frame for a framebuffer of the given pixels showing the given design area.
  virtual void beginFrame(int pixelWidth, int pixelHeight, const Size& designSize);
  // Ends the frame: submits the batches in order. lastFrameStats() then holds this frame's counts.
  virtual void endFrame();

  // With it on (off by default), a frame whose batches (textures and their versions, blends,
  // clips, styles, every vertex), framebuffer size, viewport and bar colour equal the last
  // presented frame's is not submitted: lastFramePresented() is then false and the host keeps
  // showing what it shows (no swap). A texture of the presented frame that is destroyed, and
  // requestRepaint(), make the next frame present whatever it holds.
  void setSkipUnchangedFrames(bool on);
  bool skipsUnchangedFrames() const { return skipUnchanged_; }
  // The next frame is presented even if it equals the last one: the host's picture was lost or
  // is being read (an expose, a lost context, a screenshot, back from the background).
  void requestRepaint() { presentedValid_ = false; }
  // With it on (off by default), for a framebuffer that keeps its pixels from one presented frame
  // to the next (a preserved drawing buffer, an offscreen one): a frame that differs from the last
  // presented one, of the same framebuffer size, viewport, bars and design size, is submitted
  // whole but scissored to the damage, the pixel bounds of every quad that differs (where it was
  // and where it is), widened for filtering and rounding. Inside, the pixels are what a full
  // redraw gives; outside, identical quads in identical order drew them before. A full redraw
  // when there is no such frame (the first, after requestRepaint() or a dead texture), or the
  // damage covers most of the view.
  void setPartialRedraw(bool on);
  bool partialRedraw() const { return partialRedraw_; }
  // Whether the last finished frame was submitted (always, unless skipping is on).
  bool lastFramePresented() const { return lastPresented_; }
  // Frames submitted so far.
  unsigned long presentedFrames() const { return presentedFrames_; }

  // Queues one quad (texture nullptr = solid white texture tinted by the vertex colours; a region
  // of an atlas draws from its page, texture coordinates 0..1 mapped onto the region).
  void drawQuad(Texture* texture, const Quad& quad, const BlendFunc& blend = BlendFunc());
  // A solid rectangle in world coordinates.
  void drawRect(const Rect& rect, const Color4B& color);
  // Clips everything drawn until the matching pop to rect (world coordinates), intersected with
  // the current clip.
  void pushScissor(const Rect& worldRect);
  void popScissor();

  // With it on (off by default), the frame after sceneChanged() first frees the GPU copies of
  // the textures it does not draw, before it uploads any: the outgoing screen's images leave
  // the GPU before the incoming screen's arrive. A freed texture uploads again (from its kept
  // or restored pixels) if it is drawn later. The director calls sceneChanged() whenever
  // another scene comes into view.
  void setReleaseOnSceneChange(bool on) { releaseOnSceneChange_ = on; }
  void sceneChanged() { releasePending_ = releaseOnSceneChange_; }

  // Uploads ahead: with a budget (pixels a frame; 0, the default, is off), each frame of a fade
  // before the incoming scene shows, the director has the scene visited in collect mode (its
  // quads only name their pages, nothing is drawn or counted) and hands the pages to
  // uploadAhead(), which puts up parts of them within the budget, so the frame that first shows
  // the scene has little left to upload. A page drawn before all its parts are up is finished
  // first: nothing is ever drawn from a texture partly up.
  void setUploadAheadBudget(size_t pixels) { uploadAheadBudget_ = pixels; }
  size_t uploadAheadBudget() const { return uploadAheadBudget_; }
  void beginCollect() {
    collecting_ = true;
    collected_.clear();
  }
  // The pages drawn since beginCollect, in first-drawn order.
  const std::vector<Texture*>& endCollect() {
    collecting_ = false;
    return collected_;
  }
  // Puts up parts of these pages within the budget; returns whether all of them are up.
  virtual bool uploadAhead(const std::vector<Texture*>& /*pages*/) { return true; }

  // Draws now, between frames (after a present, before the next frame's work), a fully
  // transparent solid quad blended and tinted as a screen fade's is: a GL that compiles a program
  // variant for each new state (a software one) does so here, in time the frame would spend
  // waiting, rather than in the first frame of the first fade. It clears the back buffer, which
  // the next presented frame draws whole; nothing on screen changes.
  void warmUpFade();

  // The 1x1 white texture that stands for "no texture" (made on first use, owned by the renderer).
  Texture* whiteTexture();
  // A texture of the renderer's own for what a host draws over the game (an overlay's icon) or
  // an image that comes with no file (a particle effect's embedded one): made on first use of key
  // from pixels() (width x height RGBA8, straight alpha, kept in memory), owned by the renderer;
  // nullptr when it cannot be made, or key was made in another size. While they fit, these are
  // regions of one small page with a solid white texel, so they and solid colours drawn
  // between or over them (a screen fade) batch together.
  Texture* ownTexture(const std::string& key, int width, int height,
                      const std::function<std::vector<uint8_t>()>& pixels);

  // The counts of the last finished frame, and of the frame being drawn.
  const FrameStats& lastFrameStats() const { return last_; }
  const FrameStats& currentFrameStats() const { return current_; }

 protected:
  // Called once in a presented frame, before its first submit (with no batches too): a backend
  // clears and sets up its framebuffer here, so a frame left out touches nothing.
  virtual void beginSubmit() {}
  // Draws one batch of quads sharing texture and blend, under the given clip (or none).
  // batchStyle() says what else the batch needs.
  virtual void submit(Texture* texture, const BlendFunc& blend, const std::vector<Quad>& quads,
                      const Rect* clip) = 0;
  // The style of the batch being submitted (valid inside submit()).
  const BatchStyle& batchStyle() const { return submitStyle_; }
  // Framebuffer pixels, origin bottom left.
  struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // In a partial frame (inside beginSubmit() and submit()), the pixels to redraw, within the view:
  // the clear and every batch are scissored to them, the bars left alone. nullptr otherwise.
  const PixelRect* damage() const { return damageActive_ ? &damage_ : nullptr; }
  // Frees the GPU copies of the textures not in kept (see setReleaseOnSceneChange).
  virtual void releaseTexturesExcept(const std::set<const Texture*>& /*kept*/) {}
  int pixelWidth_ = 0, pixelHeight_ = 0;
  Size designSize_;
  // The viewport of this frame in whole pixels (the framebuffer when none was set).
  int viewX_ = 0, viewY_ = 0, viewW_ = 0, viewH_ = 0;
  Color4B barColor_{0, 0, 0, 255};

 private:
  struct Batch {
    Texture* texture = nullptr;
    BlendFunc blend;
    int clip = -1;  // index into clipRects_, -1 = none
    Rect bounds;    // union of the quads' bounds (clipped), for the overlap test
    BatchStyle style;
    std::vector<Quad> quads;
    std::vector<Rect> quadBounds;  // each quad's own bounds, for the overlap test
    unsigned version = 0;          // the texture's version when the batch was submitted
  };
  // What besides its batches makes a frame's picture.
  struct FrameKey {
    int pixelWidth = 0, pixelHeight = 0;
    int viewX = 0, viewY = 0, viewW = 0, viewH = 0;
    Color4B bar;
    bool operator==(const FrameKey& o) const;
  };
  // Whether batch a of this frame and batch b of the presented one draw alike but for their quads:
  // the same texture and version, blend, style, clip and number of quads.
  bool sameKind(const Batch& a, const Batch& b) const;
  // Whether this frame's batches and key equal the presented frame's.
  bool sameAsPresented(const FrameKey& key) const;
  // The pixels where this frame may differ from the presented one, into out; false when the frame
  // must be drawn whole.
  bool findDamage(const FrameKey& key, PixelRect& out) const;
  // Makes a presented frame invalid when one of its textures dies.
  void watchPresentedTextures();
  bool isTexelExact(const Quad& q, const Texture* page) const;
  // An ownTexture image as a region of the own page; nullptr when it does not fit.
  Texture* placeOnOwnPage(int width, int height, const std::vector<uint8_t>& rgba,
                          const std::string& key);
  // Batches kept from earlier frames reuse their storage.
  std::vector<Batch> batches_;
  size_t batchCount_ = 0;
  std::vector<Rect> clipRects_;  // every clip of this frame
  std::vector<int> clipStack_;   // indices into clipRects_
  FrameStats current_, last_;
  RefPtr<Texture> white_;
  std::map<std::string, RefPtr<Texture>> own_;  // ownTexture's
  RefPtr<Texture> ownPage_;
  int ownPenX_ = 0, ownPenY_ = 0, ownRowHeight_ = 0;  // where the next image goes
  Rect requestedViewport_;
  float pixelsPerUnitX_ = 1, pixelsPerUnitY_ = 1;  // framebuffer pixels per design unit
  BatchStyle submitStyle_;
  bool releaseOnSceneChange_ = false;
  size_t uploadAheadBudget_ = 0;
  bool collecting_ = false;
  std::vector<Texture*> collected_;
  bool releasePending_ = false;
  // The last presented frame, kept while skipping or partial redraw is on (its batches swap with
  // this frame's).
  bool skipUnchanged_ = false;
  bool partialRedraw_ = false;
  Size presentedDesign_;
  PixelRect damage_;
  bool damageActive_ = false;
  bool presentedValid_ = false;
  bool lastPresented_ = false;
  unsigned long presentedFrames_ = 0;
  std::vector<Batch> presented_;
  size_t presentedCount_ = 0;
  std::vector<Rect> presentedClips_;
  FrameKey presentedKey_;
  int destroyObserver_ = 0;
};

// Counts batches without drawing (headless runs and benchmarks).
class CountingRenderer : public Renderer {
 protected:
  void submit(Texture*, const BlendFunc&, const std::vector<Quad>&, const Rect*) override {}
};

}  // namespace engine
