// Renderer base: collects quads into batches of one texture, blend mode and clip, moving a quad
// into an earlier batch of its kind when no quad drawn since overlaps it; keeps the scissor stack
// and counts draw calls; backends only implement submit().
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/render/texture.h"

namespace engine {

namespace {

// How many batches back a quad may move. The scan stops earlier at the first overlapping batch;
// the bound keeps a frame of many small disjoint batches linear.
constexpr size_t kLookBack = 16;
// A batch of at most this many quads whose bounds meet a quad is tested quad by quad (a row of
// letters spans its tiles' row, yet covers none of the tiles beside it).
constexpr size_t kExactTest = 32;
// Pixels added around the damage: a quad touches only pixels whose centres it covers, so one
// covers rounding; the second is margin.
constexpr float kDamageMargin = 2;
// A damage covering more of the view than this is drawn whole: scissoring saves little then.
constexpr double kMostOfTheView = 0.6;

// Overlap of the interiors: quads that only share an edge cover no pixel twice.
bool overlaps(const Rect& a, const Rect& b) {
  return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
         b.getMinY() < a.getMaxY();
}

Rect boundsOf(const Quad& q) {
  const float x0 = std::min(std::min(q.bl.x, q.br.x), std::min(q.tl.x, q.tr.x));
  const float x1 = std::max(std::max(q.bl.x, q.br.x), std::max(q.tl.x, q.tr.x));
  const float y0 = std::min(std::min(q.bl.y, q.br.y), std::min(q.tl.y, q.tr.y));
  const float y1 = std::max(std::max(q.bl.y, q.br.y), std::max(q.tl.y, q.tr.y));
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Within this of a whole number, a coordinate counts as whole: far below what moves a sample
// off a texel centre enough to change an 8-bit colour, far above float rounding at these sizes.
constexpr float kWholeTolerance = 1.0f / 1024;

bool isWhole(float v) {
  if (!(std::fabs(v) < 1e9f)) return false;
  // Rounded by truncation (one instruction, where floor may be a library call).
  const float nearest = static_cast<float>(static_cast<long>(v < 0 ? v - 0.5f : v + 0.5f));
  return std::fabs(v - nearest) < kWholeTolerance;
}

bool isWhite(const QuadVertex& v) { return (v.r & v.g & v.b & v.a) == 255; }

Rect unionOf(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.getMinX(), b.getMinX());
  const float y0 = std::min(a.getMinY(), b.getMinY());
  const float x1 = std::max(a.getMaxX(), b.getMaxX());
  const float y1 = std::max(a.getMaxY(), b.getMaxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Whether a quad with these bounds may cover something the batch drew.
bool mayCover(const std::vector<Rect>& quadBounds, const Rect& batchBounds, const Rect& bounds) {
  if (!overlaps(batchBounds, bounds)) return false;
  if (quadBounds.size() > kExactTest) return true;
  for (const Rect& q : quadBounds) {
    if (overlaps(q, bounds)) return true;
  }
  return false;
}

}  // namespace

Renderer::Renderer() = default;

// In this order, as the textures were always let go.
Renderer::~Renderer() {
  if (destroyObserver_ != 0) Texture::removeDestroyObserver(destroyObserver_);
  white_.reset();
  own_.clear();
  ownPage_.reset();
}

Texture* Renderer::ownTexture(const std::string& key, int width, int height,
                              const std::function<std::vector<uint8_t>()>& pixels) {
  auto found = own_.find(key);
  if (found != own_.end()) {
    Texture* t = found->second.get();
    if (t->getWidth() == width && t->getHeight() == height) return t;
    return nullptr;
  }
  if (width <= 0 || height <= 0) return nullptr;
  std::vector<uint8_t> rgba = pixels();
  if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u) return nullptr;
  Texture* texture = placeOnOwnPage(width, height, rgba, key);
  if (texture == nullptr) {
    texture = Texture::createWithPixels(width, height, std::move(rgba), key);
    if (texture != nullptr) texture->findSolidTexel();
  }
  if (texture == nullptr || texture->getWidth() == 0) return nullptr;
  own_[key].reset(texture);
  return texture;
}

namespace {
// The renderer's own page: a 2 x 2 white block (in a 4 x 4 one, so that its edge texels mix only
// white) top left, then the images on shelves, each with its edge texels repeated around it, so
// that linear filtering at its edges gives what it gives on a texture of its own.
constexpr int kOwnPageWidth = 256, kOwnPageHeight = 128, kOwnWhite = 4;
}  // namespace

Texture* Renderer::placeOnOwnPage(int width, int height, const std::vector<uint8_t>& rgba,
                                  const std::string& key) {
  const int w = width + 2, h = height + 2;  // with the repeated edges
  if (w > kOwnPageWidth || h > kOwnPageHeight) return nullptr;
  if (ownPage_ == nullptr) {
    std::vector<uint8_t> page(static_cast<size_t>(kOwnPageWidth) * kOwnPageHeight * 4u, 0);
    for (int y = 0; y < kOwnWhite; ++y) {
      for (int x = 0; x < kOwnWhite; ++x) {
        std::fill_n(page.begin() + (static_cast<long>(y) * kOwnPageWidth + x) * 4, 4, 255);
      }
    }
    ownPage_.reset(
        Texture::createWithPixels(kOwnPageWidth, kOwnPageHeight, std::move(page), "<own>"));
    if (ownPage_ == nullptr) return nullptr;
    ownPage_->setSolidTexel(Vec2(static_cast<float>(kOwnWhite / 2) / kOwnPageWidth,
                                 static_cast<float>(kOwnWhite / 2) / kOwnPageHeight));
    ownPenX_ = kOwnWhite;
    ownPenY_ = 0;
    ownRowHeight_ = kOwnWhite;
  }
  if (ownPenX_ + w > kOwnPageWidth) {
    ownPenX_ = 0;
    ownPenY_ += ownRowHeight_;
    ownRowHeight_ = 0;
  }
  if (ownPenY_ + h > kOwnPageHeight) return nullptr;  // full: a texture of its own
  const int x0 = ownPenX_, y0 = ownPenY_;
  ownPenX_ += w;
  ownRowHeight_ = std::max(ownRowHeight_, h);
  std::vector<uint8_t>& page = ownPage_->mutablePixels();
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    const int sy = std::min(std::max(y - 1, 0), height - 1);
    for (int x = 0; x < w; ++x) {
      const int sx = std::min(std::max(x - 1, 0), width - 1);
      const uint8_t* from = &rgba[(static_cast<size_t>(sy) * width + sx) * 4u];
      std::copy(from, from + 4,
                page.begin() + (static_cast<long>(y0 + y) * kOwnPageWidth + x0 + x) * 4);
      opaque = opaque && from[3] == 255;
    }
  }
  ownPage_->markDirty();
  const Rect uv(
      static_cast<float>(x0 + 1) / kOwnPageWidth, static_cast<float>(y0 + 1) / kOwnPageHeight,
      static_cast<float>(width) / kOwnPageWidth, static_cast<float>(height) / kOwnPageHeight);
  return Texture::createRegion(ownPage_.get(), width, height, uv, opaque, key);
}

Texture* Renderer::whiteTexture() {
  if (white_ == nullptr) {
    white_.reset(Texture::createWithPixels(1, 1, {255, 255, 255, 255}, "<white>"));
  }
  return white_.get();
}

void Renderer::setViewport(const Rect& pixels, const Color4B& barColor) {
  requestedViewport_ = pixels;
  barColor_ = barColor;
}

void Renderer::beginFrame(int pixelWidth, int pixelHeight, const Size& designSize) {
  pixelWidth_ = pixelWidth;
  pixelHeight_ = pixelHeight;
  const Rect& v = requestedViewport_;
  if (v.size.width > 0 && v.size.height > 0) {
    viewX_ = static_cast<int>(std::lround(v.getMinX()));
    viewY_ = static_cast<int>(std::lround(v.getMinY()));
    viewW_ = static_cast<int>(std::lround(v.size.width));
    viewH_ = static_cast<int>(std::lround(v.size.height));
  } else {
    viewX_ = viewY_ = 0;
    viewW_ = pixelWidth;
    viewH_ = pixelHeight;
  }
  designSize_ = designSize;
  const float unitsW = designSize.width > 0 ? designSize.width : static_cast<float>(pixelWidth);
  const float unitsH = designSize.height > 0 ? designSize.height : static_cast<float>(pixelHeight);
  pixelsPerUnitX_ = unitsW > 0 ? viewW_ / unitsW : 1;
  pixelsPerUnitY_ = unitsH > 0 ? viewH_ / unitsH : 1;
  batchCount_ = 0;
  clipRects_.clear();
  clipStack_.clear();
  current_ = FrameStats();
}

bool Renderer::FrameKey::operator==(const FrameKey& o) const {
  return pixelWidth == o.pixelWidth && pixelHeight == o.pixelHeight && viewX == o.viewX &&
         viewY == o.viewY && viewW == o.viewW && viewH == o.viewH && bar.r == o.bar.r &&
         bar.g == o.bar.g && bar.b == o.bar.b && bar.a == o.bar.a;
}

void Renderer::setSkipUnchangedFrames(bool on) {
  skipUnchanged_ = on;
  presentedValid_ = false;
  if (on) watchPresentedTextures();
}

void Renderer::setPartialRedraw(bool on) {
  partialRedraw_ = on;
  presentedValid_ = false;
  if (on) watchPresentedTextures();
}

void Renderer::watchPresentedTextures() {
  if (destroyObserver_ != 0) return;
  // A texture of the presented frame that dies may be followed by another at its address.
  destroyObserver_ = Texture::addDestroyObserver([this](const Texture* texture) {
    for (size_t i = 0; i < presentedCount_ && presentedValid_; ++i) {
      if (presented_[i].texture == texture) presentedValid_ = false;
    }
  });
}

bool Renderer::sameKind(const Batch& a, const Batch& b) const {
  if (a.texture != b.texture || a.texture->getVersion() != b.version || a.blend != b.blend ||
      a.style.tinted != b.style.tinted || a.style.texelExact != b.style.texelExact ||
      (a.clip < 0) != (b.clip < 0) || a.quads.size() != b.quads.size()) {
    return false;
  }
  if (a.clip < 0) return true;
  const Rect& ca = clipRects_[a.clip];
  const Rect& cb = presentedClips_[b.clip];
  return ca.origin == cb.origin && ca.size == cb.size;
}

bool Renderer::sameAsPresented(const FrameKey& key) const {
  if (!presentedValid_ || !(key == presentedKey_) || batchCount_ != presentedCount_) return false;
  for (size_t i = 0; i < batchCount_; ++i) {
    const Batch& a = batches_[i];
    const Batch& b = presented_[i];
    if (!sameKind(a, b)) return false;
    // Quads are plain floats and bytes without padding: equal bytes, equal picture.
    if (std::memcmp(a.quads.data(), b.quads.data(), a.quads.size() * sizeof(Quad)) != 0)
      return false;
  }
  return true;
}

bool Renderer::findDamage(const FrameKey& key, PixelRect& out) const {
  if (!presentedValid_ || !(key == presentedKey_) || !(designSize_ == presentedDesign_))
    return false;
  // The union of the bounds in design units; empty while x0 > x1.
  float x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  auto add = [&](const Rect& r) {
    if (x0 > x1) {
      x0 = r.getMinX(), y0 = r.getMinY(), x1 = r.getMaxX(), y1 = r.getMaxY();
      return;
    }
    x0 = std::min(x0, r.getMinX());
    y0 = std::min(y0, r.getMinY());
    x1 = std::max(x1, r.getMaxX());
    y1 = std::max(y1, r.getMaxY());
  };
  auto addAll = [&](const Batch& b) {
    for (const Rect& r : b.quadBounds) add(r);
  };
  // Batch by batch: one of another kind, or another number of quads, is damage wherever any of
  // its old or new quads lies; otherwise the quads that differ are, each where it was and is.
  const size_t common = std::min(batchCount_, presentedCount_);
  for (size_t i = 0; i < common; ++i) {
    const Batch& a = batches_[i];
    const Batch& b = presented_[i];
    if (!sameKind(a, b)) {
      addAll(a);
      addAll(b);
      continue;
    }
    for (size_t q = 0; q < a.quads.size(); ++q) {
      if (std::memcmp(&a.quads[q], &b.quads[q], sizeof(Quad)) == 0) continue;
      add(a.quadBounds[q]);
      add(b.quadBounds[q]);
    }
  }
  for (size_t i = common; i < batchCount_; ++i) addAll(batches_[i]);
  for (size_t i = common; i < presentedCount_; ++i) addAll(presented_[i]);

  out = PixelRect{viewX_, viewY_, 0, 0};
  if (x0 > x1) return true;  // nothing differs
  // To pixels, widened, clamped to the view (in floats first: bounds may be huge or not finite).
  auto clamp = [](float v, float lo, float hi) { return v >= lo ? (v <= hi ? v : hi) : lo; };
  const float left = static_cast<float>(viewX_), right = static_cast<float>(viewX_ + viewW_);
  const float bottom = static_cast<float>(viewY_), top = static_cast<float>(viewY_ + viewH_);
  const float px0 = clamp(std::floor(left + x0 * pixelsPerUnitX_ - kDamageMargin), left, right);
  const float px1 = clamp(std::ceil(left + x1 * pixelsPerUnitX_ + kDamageMargin), left, right);
  const float py0 = clamp(std::floor(bottom + y0 * pixelsPerUnitY_ - kDamageMargin), bottom, top);
  const float py1 = clamp(std::ceil(bottom + y1 * pixelsPerUnitY_ + kDamageMargin), bottom, top);
  out.x = static_cast<int>(px0);
  out.y = static_cast<int>(py0);
  out.w = std::max(0, static_cast<int>(px1) - out.x);
  out.h = std::max(0, static_cast<int>(py1) - out.y);
  const double area = static_cast<double>(out.w) * out.h;
  return area <= kMostOfTheView * static_cast<double>(viewW_) * viewH_;
}

void Renderer::endFrame() {
  if (releasePending_) {
    releasePending_ = false;
    std::set<const Texture*> drawn;
    for (size_t i = 0; i < batchCount_; ++i) drawn.insert(batches_[i].texture);
    releaseTexturesExcept(drawn);
  }
  const FrameKey key{pixelWidth_, pixelHeight_, viewX_, viewY_, viewW_, viewH_, barColor_};
  lastPresented_ = !(skipUnchanged_ && sameAsPresented(key));
  if (lastPresented_) {
    damageActive_ = partialRedraw_ && findDamage(key, damage_);
    current_.partial = damageActive_;
    current_.redrawnPixels = damageActive_ ? static_cast<unsigned long>(damage_.w) * damage_.h
                                           : static_cast<unsigned long>(viewW_) * viewH_;
    beginSubmit();
    for (size_t i = 0; i < batchCount_; ++i) {
      Batch& b = batches_[i];
      submitStyle_ = b.style;
      b.version = b.texture->getVersion();
      submit(b.texture, b.blend, b.quads, b.clip >= 0 ? &clipRects_[b.clip] : nullptr);
      ++current_.drawCalls;
    }
    damageActive_ = false;
    ++presentedFrames_;
    if (skipUnchanged_ || partialRedraw_) {
      // This frame becomes the one to compare with; the older one's storage is reused.
      batches_.swap(presented_);
      std::swap(batchCount_, presentedCount_);
      clipRects_.swap(presentedClips_);
      presentedKey_ = key;
      presentedDesign_ = designSize_;
      presentedValid_ = true;
    }
  }
  for (size_t i = 0; i < batchCount_; ++i) {
    Batch& b = batches_[i];
    b.quads.clear();
    b.quadBounds.clear();
    b.texture = nullptr;
  }
  batchCount_ = 0;
  clipStack_.clear();
  last_ = current_;
}

void Renderer::drawQuad(Texture* texture, const Quad& quad, const BlendFunc& blend) {
  if (collecting_) {
    Texture* page = texture != nullptr ? texture->getPage() : nullptr;
    if (page != nullptr && page != white_ &&
        std::find(collected_.begin(), collected_.end(), page) == collected_.end())
      collected_.push_back(page);
    return;
  }
  // A solid colour may also come from a batch whose texture has a solid texel.
  const bool solid = texture == nullptr || texture == white_;
  if (texture == nullptr) texture = whiteTexture();
  if (texture == nullptr) return;

  const Rect quadBounds = boundsOf(quad);
  Rect bounds = quadBounds;
  const int clip = clipStack_.empty() ? -1 : clipStack_.back();
  if (designSize_.width > 0 && designSize_.height > 0) {
    const Rect frame(0, 0, designSize_.width, designSize_.height);
    if (!overlaps(bounds, frame)) return;  // wholly outside the frame
  }
  if (clip >= 0) {
    if (!overlaps(bounds, clipRects_[clip])) return;  // wholly clipped away
    bounds = bounds.intersection(clipRects_[clip]);
  }

  Quad q = quad;
  Texture* page = texture->getPage();
  if (page != texture) {
    // A region of an atlas: 0..1 across the image becomes its rectangle on the page.
    const Rect& uv = texture->getRegion();
    for (QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
      v->u = uv.getMinX() + v->u * uv.size.width;
      v->v = uv.getMinY() + v->v * uv.size.height;
    }
  }
  BlendFunc mode = blend;
  if (blend == BlendFunc() && texture->isOpaque() && q.bl.a == 255 && q.br.a == 255 &&
      q.tl.a == 255 && q.tr.a == 255) {
    mode = BlendFunc::opaque();
  }

  const bool tinted = !isWhite(q.bl) || !isWhite(q.br) || !isWhite(q.tl) || !isWhite(q.tr);
  // The newest batch of this kind that nothing drawn after it overlaps.
  Batch* target = nullptr;
  const size_t stop = batchCount_ > kLookBack ? batchCount_ - kLookBack : 0;
  for (size_t i = batchCount_; i > stop; --i) {
    Batch& b = batches_[i - 1];
    // An opaque quad may also join a blended batch: blending it gives the same pixels.
    const bool sameBlend = b.blend == mode || (mode.isOpaque() && b.blend == BlendFunc());
    if ((b.texture == page || (solid && b.texture->hasSolidTexel())) && sameBlend &&
        b.clip == clip) {
      target = &b;
      break;
    }
    if (mayCover(b.quadBounds, b.bounds, bounds)) break;
  }
  if (target != nullptr && target->texture != page) {
    // Solid: every corner samples the batch texture's white.
    const Vec2& white = target->texture->getSolidTexel();
    for (QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
      v->u = white.x;
      v->v = white.y;
    }
  }
  // One colour looks the same however it is sampled; a batch that is not exact stays so.
  const bool exact =
      solid || ((target == nullptr || target->style.texelExact) && isTexelExact(q, page));
  if (target == nullptr) {
    if (batchCount_ == batches_.size()) batches_.emplace_back();
    target = &batches_[batchCount_++];
    target->texture = page;
    target->blend = mode;
    target->clip = clip;
    target->bounds = bounds;
    target->style.tinted = tinted;
    target->style.texelExact = exact;
  } else {
    target->bounds = unionOf(target->bounds, bounds);
    target->style.tinted = target->style.tinted || tinted;
    target->style.texelExact = target->style.texelExact && exact;
  }
  target->quads.push_back(q);
  target->quadBounds.push_back(quadBounds);
  ++current_.quads;
}

// An axis-aligned quad (mirrored or not) whose corners lie on whole pixels and whole texels of
// its page, as many pixels wide and high as texels. A 1 x 1 page looks the same however sampled.
bool Renderer::isTexelExact(const Quad& q, const Texture* page) const {
  const int tw = page->getWidth(), th = page->getHeight();
  if (tw == 1 && th == 1) return true;
  if (q.bl.y != q.br.y || q.tl.y != q.tr.y || q.bl.x != q.tl.x || q.br.x != q.tr.x) return false;
  if (q.bl.v != q.br.v || q.tl.v != q.tr.v || q.bl.u != q.tl.u || q.br.u != q.tr.u) return false;
  const float x0 = q.bl.x * pixelsPerUnitX_, x1 = q.br.x * pixelsPerUnitX_;
  const float y0 = q.bl.y * pixelsPerUnitY_, y1 = q.tl.y * pixelsPerUnitY_;
  const float u0 = q.bl.u * tw, u1 = q.br.u * tw;
  const float v0 = q.bl.v * th, v1 = q.tl.v * th;
  // Sizes first (the cheap test most scaled quads fail); with every corner whole, equal sizes
  // are exactly equal.
  return std::fabs(std::fabs(x1 - x0) - std::fabs(u1 - u0)) < kWholeTolerance &&
         std::fabs(std::fabs(y1 - y0) - std::fabs(v1 - v0)) < kWholeTolerance && isWhole(x0) &&
         isWhole(x1) && isWhole(y0) && isWhole(y1) && isWhole(u0) && isWhole(u1) && isWhole(v0) &&
         isWhole(v1);
}

namespace {

Quad solidQuad(const Rect& rect, const Color4B& color) {
  auto vertex = [&](float x, float y, float u, float v) {
    return QuadVertex{x, y, u, v, color.r, color.g, color.b, color.a};
  };
  Quad quad;
  quad.bl = vertex(rect.getMinX(), rect.getMinY(), 0, 1);
  quad.br = vertex(rect.getMaxX(), rect.getMinY(), 1, 1);
  quad.tl = vertex(rect.getMinX(), rect.getMaxY(), 0, 0);
  quad.tr = vertex(rect.getMaxX(), rect.getMaxY(), 1, 0);
  return quad;
}

}  // namespace

void Renderer::drawRect(const Rect& rect, const Color4B& color) {
  drawQuad(nullptr, solidQuad(rect, color));
}

void Renderer::warmUpFade() {
  Texture* white = whiteTexture();
  if (white == nullptr) return;
  // A fade's quad is solid (sampled exactly) and tinted, blended as the default blend says.
  submitStyle_ = BatchStyle{};
  submitStyle_.tinted = true;
  submitStyle_.texelExact = true;
  beginSubmit();
  submit(white, BlendFunc(), {solidQuad(Rect(0, 0, 1, 1), Color4B(0, 0, 0, 0))}, nullptr);
  // The framebuffer no longer holds the presented frame to redraw only parts of.
  if (partialRedraw_) presentedValid_ = false;
}

void Renderer::pushScissor(const Rect& worldRect) {
  if (collecting_) return;
  const Rect clip =
      clipStack_.empty() ? worldRect : clipRects_[clipStack_.back()].intersection(worldRect);
  clipStack_.push_back(static_cast<int>(clipRects_.size()));
  clipRects_.push_back(clip);
}

void Renderer::popScissor() {
  if (collecting_) return;
  if (!clipStack_.empty()) clipStack_.pop_back();
}

}  // namespace engine
