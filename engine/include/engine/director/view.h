// View: the screen as the engine lays it out: the frame size in pixels, the design resolution
// and its policy, the scale between them, and the GL context attributes the game asks for (it
// makes no GL calls itself; the platform's context does). The platform creates the real one;
// View::create makes a plain view of the platform's current frame size where it has not.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/core/geometry.h"
#include "engine/core/ref.h"

namespace engine {

struct GLContextAttrs {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

enum class ResolutionPolicy {
  // Both axes scaled by frame height / design height; the visible width is the ceiling of frame
  // width divided by that scale, the visible height the design height.
  FIXED_HEIGHT,
};

class View : public Ref {
 public:
  // A view of the default frame size (below) named viewName. Autoreleased; nullptr when out of
  // memory.
  static View* create(const std::string& viewName);
  // A view of framePixels, no design resolution yet (design units = pixels). Autoreleased.
  static View* createWithFrameSize(const std::string& viewName, const Size& framePixels);

  // The colour, depth and stencil bits the platform's GL context is made with (every view).
  static void setGLContextAttrs(const GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();
  // Frame size (pixels) that create() uses; the launch sequence sets it (the device's frame, or
  // the application's design size where the platform knows none). 0 x 0 until then.
  static void setDefaultFrameSize(const Size& pixels);
  static Size getDefaultFrameSize();
  // Framed hosts (the desktop window, the page) show the whole design resolution, whatever the
  // policy: scaled by one factor to the largest size that fits the frame, centred, the rest of
  // the frame cleared to barColor. Off by default (the policy alone decides, as on the phone).
  // Applies to every view, at once.
  static void setLetterbox(bool on, const Color4B& barColor = Color4B(0, 0, 0, 255));
  // What setLetterbox set.
  static bool isLetterbox();
  static Color4B getLetterboxColor();

  // The name it was made with.
  const std::string& getViewName() const { return name_; }
  // The frame in pixels (the window or device resized); the design layout follows at once.
  void setFrameSize(const Size& pixels);
  const Size& getFrameSize() const { return frameSize_; }
  // Lays the screens out for a design of width x height units under policy.
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  // The design size after the policy (width adjusted to the visible width).
  const Size& getDesignResolutionSize() const { return designSize_; }
  // The part of the design that is on screen, in design units.
  Size getVisibleSize() const;
  // Its bottom left corner (0, 0).
  Vec2 getVisibleOrigin() const;
  // Pixels per design unit, horizontally and vertically.
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Where the design area is drawn, in frame pixels with the origin top left: the whole frame
  // unless letterboxed.
  Rect getViewportRect() const;
  // Whether a view point (pixels, origin top left) falls on the design area, not on a bar.
  bool isInViewport(const Vec2& viewPoint) const;

 protected:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  View();
  ~View() override;

 private:
  void updateDesignResolution();
  std::string name_;
  Size frameSize_;
  Size requestedDesign_;
  Size designSize_;
  bool hasDesign_ = false;
  float scaleX_ = 1, scaleY_ = 1;
  Rect viewport_;
  bool letterboxed_ = false;
};

}  // namespace engine
