// View: frame size, the fixed-height design resolution and the GL context attributes.
#include "engine/director/view.h"

#include <cmath>
#include <new>

#include "engine/core/log.h"

namespace engine {

namespace {
GLContextAttrs g_contextAttrs;
Size g_defaultFrameSize(768, 1024);
}  // namespace

View* View::create(const std::string& viewName) {
  return createWithFrameSize(viewName, g_defaultFrameSize);
}

View* View::createWithFrameSize(const std::string& viewName, const Size& framePixels) {
  View* view = new (std::nothrow) View();
  if (view == nullptr) return nullptr;
  view->name_ = viewName;
  view->setFrameSize(framePixels);
  view->autorelease();
  return view;
}

void View::setGLContextAttrs(const GLContextAttrs& attrs) { g_contextAttrs = attrs; }
GLContextAttrs View::getGLContextAttrs() { return g_contextAttrs; }

void View::setDefaultFrameSize(const Size& pixels) { g_defaultFrameSize = pixels; }
Size View::getDefaultFrameSize() { return g_defaultFrameSize; }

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
  if (!hasDesign_ || frameSize_.height <= 0 || frameSize_.width <= 0) {
    designSize_ = frameSize_;
    scaleX_ = scaleY_ = 1;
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
