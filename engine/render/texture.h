// Texture: decoded RGBA pixels (straight alpha) and, once a GL renderer has uploaded them, the GL
// texture name. A texture of size 0 stands for an image that could not be loaded. A texture that
// knows how to get its pixels again (its file) lets the renderer drop them after the upload and
// asks for them again only when the GPU copy is lost. A painted texture (an atlas page) gives its
// pixels in pieces, so a renderer can upload them without the whole page in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"

namespace engine {

class Texture : public Ref {
 public:
  // Both factories return autoreleased textures: retain one to keep it past the frame.
  // Takes RGBA8 pixels of width x height (may be 0 x 0).
  static Texture* createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                   const std::string& key = "");
  // Decodes the bytes of a PNG of at most kMaxSide pixels a side (the header is checked before
  // any pixel memory is taken); nullptr for anything else, with what is wrong in why when given.
  static Texture* createWithImageData(const uint8_t* data, size_t size, const std::string& key = "",
                                      std::string* why = nullptr);
  static constexpr int kMaxSide = 4096;
  // Decodes a PNG as createWithImageData does and hands its RGBA8 pixels to use (valid only
  // during the call), without keeping a copy; false, with why, when it cannot.
  using DecodedUse = std::function<void(int width, int height, const uint8_t* rgba)>;
  static bool decodePng(const uint8_t* data, size_t size, const DecodedUse& use,
                        std::string* why = nullptr);
  // The same pixels handed to band a few rows at a time, top to bottom: rows [y, y + rows) of a
  // width x height image, at most bandRows each (valid only during the call). The 8-bit,
  // non-interlaced PNGs are never whole in memory as RGBA (a 768 x 1024 palette image takes
  // about 0.8 MB instead of 4); others are decoded whole first. Bands are handed out only once
  // the whole file is known to decode.
  using Band = std::function<void(int width, int height, int y, int rows, const uint8_t* rgba)>;
  static bool decodePngBands(const uint8_t* data, size_t size, int bandRows, const Band& band,
                             std::string* why = nullptr);
  // Decodes into rgba (width x height RGBA8), with no second copy of the pixels.
  static bool decodePngPixels(const uint8_t* data, size_t size, int& width, int& height,
                              std::vector<uint8_t>& rgba, std::string* why = nullptr);

  // A texture of width x height whose pixels come in parts (an atlas page: one image each),
  // each handed over as pieces, never all at once unless asked for: a renderer that uploads
  // pieces asks for the parts, all in one frame or a few each frame; ensurePixels() composes
  // them in memory for anything else. Autoreleased.
  using Piece = std::function<void(int x, int y, int w, int h, const uint8_t* rgba)>;
  struct Parts {
    size_t count = 0;
    // Puts part i's pieces; false when it cannot be had (its place is then put clear).
    std::function<bool(size_t i, const Piece& put)> paint;
    // Whether part i can be put without waiting for or doing a decode on the caller's thread
    // (none given: always).
    std::function<bool(size_t i)> ready;
  };
  static Texture* createPainted(int width, int height, Parts parts, const std::string& key,
                                bool opaque = false);

  // Reads a PNG's size and whether every pixel is surely opaque (a grey, colour or palette image
  // without transparency entries below 255) from its header, checking the chunks as
  // createWithImageData does, without decoding; false, with why, for what it would refuse.
  static bool readPngHeader(const uint8_t* data, size_t size, int& width, int& height, bool& opaque,
                            std::string* why = nullptr);

  // A region of an atlas page (retained): an image of width x height pixels whose texture
  // coordinates are uv (0..1 on the page). Autoreleased; nullptr without a page.
  static Texture* createRegion(Texture* page, int width, int height, const Rect& uv, bool opaque,
                               const std::string& key);

  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  const std::vector<uint8_t>& getPixels() const { return pixels_; }
  std::vector<uint8_t>& mutablePixels() { return pixels_; }
  const std::string& getKey() const { return key_; }
  // Incremented whenever the pixels change, so renderers know to upload again.
  unsigned getVersion() const { return version_; }
  void markDirty() { ++version_; }

  // Gets the pixels again after dropPixels() (e.g. decodes the file once more): fills rgba with
  // width x height pixels and returns true, or returns false.
  using Restorer = std::function<bool(std::vector<uint8_t>& rgba)>;
  void setRestorer(Restorer restorer) { restorer_ = std::move(restorer); }
  // Hands every part's pieces to put (see createPainted); false without parts or when a piece is
  // missing (its place is then put as clear pixels).
  bool hasPainter() const { return static_cast<bool>(parts_.paint); }
  bool paint(const Piece& put) const;
  size_t partCount() const { return parts_.count; }
  bool paintPart(size_t i, const Piece& put) const { return parts_.paint && parts_.paint(i, put); }
  bool partReady(size_t i) const { return !parts_.ready || parts_.ready(i); }
  // Frees the pixels when a restorer can bring them back (a renderer calls it after uploading);
  // otherwise they stay (e.g. a glyph atlas, edited in place).
  void dropPixels();
  // Whether the pixels are in memory, getting them back through the restorer if they were
  // dropped. False when they cannot be had.
  bool ensurePixels();

  // Called with every texture about to be destroyed (renderers free its GPU copy). Returns an id
  // for removeDestroyObserver.
  static int addDestroyObserver(std::function<void(const Texture*)> observer);
  static void removeDestroyObserver(int id);

  // Every pixel fully opaque (alpha 255): such quads can be drawn without blending.
  bool isOpaque() const { return opaque_; }
  // The texture that holds the pixels: the atlas page of a region, else this texture.
  Texture* getPage() { return page_ != nullptr ? page_.get() : this; }
  // The region's texture coordinates on its page ((0, 0, 1, 1) for a whole texture).
  const Rect& getRegion() const { return region_; }
  // Moves a region onto another page (one that replaced its page, e.g. a grown glyph page).
  void moveRegion(Texture* page, const Rect& uv);

  // A point of the texture (texture coordinates) amid opaque white texels, so that a solid
  // colour can be drawn from it however it is sampled, in one batch with the texture's images.
  // Negative when the texture has none.
  const Vec2& getSolidTexel() const { return solidTexel_; }
  bool hasSolidTexel() const { return solidTexel_.x >= 0; }
  void setSolidTexel(const Vec2& uv) { solidTexel_ = uv; }
  // Makes the shared corner of the first 2 x 2 opaque white texels of the pixels in memory the
  // solid texel (none for a region or without such texels); returns whether it found one.
  bool findSolidTexel();

  // Renderer-owned GPU handle and the version it holds.
  unsigned gpuHandle = 0;
  unsigned gpuVersion = 0;

 private:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  Texture() = default;
  ~Texture() override;
  int width_ = 0, height_ = 0;
  bool opaque_ = false;
  RefPtr<Texture> page_;  // nullptr = this texture holds its pixels
  Rect region_{0, 0, 1, 1};
  Vec2 solidTexel_{-1, -1};
  std::vector<uint8_t> pixels_;
  Restorer restorer_;
  Parts parts_;
  std::string key_;
  unsigned version_ = 1;
};

}  // namespace engine
