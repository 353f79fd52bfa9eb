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

// Margins of the frame that something other than the game covers (a phone's notch and home bar,
// a host's own controls), per edge.
struct EdgeInsets {
  float top = 0, right = 0, bottom = 0, left = 0;
  bool operator==(const EdgeInsets& o) const {
    return top == o.top && right == o.right && bottom == o.bottom && left == o.left;
  }
  bool operator!=(const EdgeInsets& o) const { return !(*this == o); }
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
  // Framed hosts may fill a portrait frame narrower than the design's shape instead of barring
  // it: with the letterbox on, such a frame shows the design's width across the whole frame and
  // a visible height taller than the design's, one scale for both axes; wider frames keep the
  // letterboxed design. hostRow design units across the top of a tall frame are left to the
  // host's own controls (the game keeps its controls below them). Off by default. Applies to
  // every view, at once.
  static void setTallLayout(bool on, float hostRow = 0);
  // What setTallLayout set.
  static bool isTallLayoutOn();
  static float getTallHostRow();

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
  // Whether the design is laid out tall now (setTallLayout on and a frame narrower than the
  // design's shape): the visible width is the design width, the visible height taller.
  bool isTall() const { return tall_; }
  // The parts of the frame the device covers (notch, home bar), in frame pixels (zero by
  // default). Only a tall layout keeps clear of them.
  void setSafeAreaInsets(const EdgeInsets& pixels);
  // The margins, in design units, a tall layout keeps its controls clear of: the device's
  // insets, and the host's row below the top one; all zero when not tall.
  EdgeInsets getLayoutInsets() const;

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
  bool tall_ = false;
  EdgeInsets safeArea_;
};

}  // namespace engine
