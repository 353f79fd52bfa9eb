// View: frame size, the fixed-height design resolution and the GL context attributes.
#include "engine/director/view.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {
GLContextAttrs g_contextAttrs;
Size g_defaultFrameSize;
bool g_letterbox = false;
Color4B g_letterboxColor(0, 0, 0, 255);
bool g_tall = false;
float g_tallHostRow = 0;
// Every view, so that switching the letterbox on re-applies the design resolution at once.
std::vector<View*> g_views;
}  // namespace

View* View::create(const std::string& viewName) {
  return createWithFrameSize(viewName, g_defaultFrameSize);
}

View* View::createWithFrameSize(const std::string& viewName, const Size& framePixels) {
  return createWithInit<View>(initWith([&](View* view) {
    view->name_ = viewName;
    view->setFrameSize(framePixels);
    return true;
  }));
}

void View::setGLContextAttrs(const GLContextAttrs& attrs) { g_contextAttrs = attrs; }
GLContextAttrs View::getGLContextAttrs() { return g_contextAttrs; }

void View::setDefaultFrameSize(const Size& pixels) { g_defaultFrameSize = pixels; }
Size View::getDefaultFrameSize() { return g_defaultFrameSize; }

void View::setLetterbox(bool on, const Color4B& barColor) {
  g_letterbox = on;
  g_letterboxColor = barColor;
  for (View* view : g_views) view->updateDesignResolution();
}

bool View::isLetterbox() { return g_letterbox; }

Color4B View::getLetterboxColor() { return g_letterboxColor; }

void View::setTallLayout(bool on, float hostRow) {
  g_tall = on;
  g_tallHostRow = std::max(0.0f, hostRow);
  for (View* view : g_views) view->updateDesignResolution();
}

bool View::isTallLayoutOn() { return g_tall; }

float View::getTallHostRow() { return g_tallHostRow; }

void View::setSafeAreaInsets(const EdgeInsets& pixels) {
  EdgeInsets clean;
  clean.top = std::isfinite(pixels.top) ? std::max(0.0f, pixels.top) : 0;
  clean.right = std::isfinite(pixels.right) ? std::max(0.0f, pixels.right) : 0;
  clean.bottom = std::isfinite(pixels.bottom) ? std::max(0.0f, pixels.bottom) : 0;
  clean.left = std::isfinite(pixels.left) ? std::max(0.0f, pixels.left) : 0;
  safeArea_ = clean;
}

EdgeInsets View::getLayoutInsets() const {
  EdgeInsets in;
  if (!tall_ || scaleX_ <= 0) return in;
  // Never more than a third of the height each, so a wild inset cannot leave no room at all.
  const float limit = designSize_.height / 3;
  in.top = std::min(limit, safeArea_.top / scaleY_ + g_tallHostRow);
  in.bottom = std::min(limit, safeArea_.bottom / scaleY_);
  in.left = std::min(designSize_.width / 4, safeArea_.left / scaleX_);
  in.right = std::min(designSize_.width / 4, safeArea_.right / scaleX_);
  return in;
}

View::View() { g_views.push_back(this); }

View::~View() { g_views.erase(std::remove(g_views.begin(), g_views.end(), this), g_views.end()); }

Rect View::getViewportRect() const {
  return letterboxed_ ? viewport_ : Rect(0, 0, frameSize_.width, frameSize_.height);
}

bool View::isInViewport(const Vec2& p) const {
  Rect r = getViewportRect();
  return p.x >= r.getMinX() && p.x < r.getMaxX() && p.y >= r.getMinY() && p.y < r.getMaxY();
}

void View::setFrameSize(const Size& pixels) {
  frameSize_ = pixels;
  updateDesignResolution();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy /*policy*/) {
  if (width <= 0 || height <= 0) {
    logWarning("View: design resolution %gx%g ignored (must be positive)", width, height);
    return;
  }
  requestedDesign_ = Size(width, height);
  hasDesign_ = true;
  updateDesignResolution();
}

Size View::getVisibleSize() const { return designSize_; }

Vec2 View::getVisibleOrigin() const { return Vec2(0, 0); }

void View::updateDesignResolution() {
  letterboxed_ = false;
  tall_ = false;
  if (!hasDesign_ || frameSize_.height <= 0 || frameSize_.width <= 0) {
    designSize_ = frameSize_;
    scaleX_ = scaleY_ = 1;
    return;
  }
  if (g_letterbox && g_tall &&
      static_cast<double>(frameSize_.width) * requestedDesign_.height <
          static_cast<double>(frameSize_.height) * requestedDesign_.width) {
    // Narrower than the design: the design's width across the frame, the height what the
    // frame's shape gives; the whole frame is drawn, so there are no bars.
    double scale = static_cast<double>(frameSize_.width) / requestedDesign_.width;
    viewport_ = Rect(0, 0, frameSize_.width, frameSize_.height);
    letterboxed_ = true;
    tall_ = true;
    designSize_ = Size(requestedDesign_.width, static_cast<float>(frameSize_.height / scale));
    scaleX_ = scaleY_ = static_cast<float>(scale);
    return;
  }
  if (g_letterbox) {
    // Whole pixels for the drawn area, centred; the scales are exactly its pixels per unit, so
    // drawing and touches agree to the pixel.
    double scale = std::min(static_cast<double>(frameSize_.width) / requestedDesign_.width,
                            static_cast<double>(frameSize_.height) / requestedDesign_.height);
    double w = std::max(1.0, std::round(requestedDesign_.width * scale));
    double h = std::max(1.0, std::round(requestedDesign_.height * scale));
    double x = std::floor((frameSize_.width - w) / 2);
    double y = std::floor((frameSize_.height - h) / 2);
    viewport_ = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                     static_cast<float>(h));
    letterboxed_ = true;
    designSize_ = requestedDesign_;
    scaleX_ = static_cast<float>(w / requestedDesign_.width);
    scaleY_ = static_cast<float>(h / requestedDesign_.height);
    return;
  }
  // Fixed height: one scale for both axes from the heights; the width follows the frame. The
  // width is computed in double from the exact ratio so that 1080 x 1920 gives 576, not 577.
  float scale = frameSize_.height / requestedDesign_.height;
  double width = static_cast<double>(frameSize_.width) * requestedDesign_.height /
                 static_cast<double>(frameSize_.height);
  scaleX_ = scaleY_ = scale;
  designSize_ = Size(static_cast<float>(std::ceil(width - 1e-6)), requestedDesign_.height);
}

}  // namespace engine
