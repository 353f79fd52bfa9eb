// HeadlessPlatform: runs the engine with a manual clock (exactly 1/60 s a frame), no window, and
// input queued in view pixels. Tests and the scripted host drive the game through it.
#pragma once

#include <memory>

#include "engine/core/geometry.h"
#include "engine/input/key_code.h"

namespace engine {

class AppLifecycle;

class HeadlessPlatform {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  // Frame size of the pretend device, in pixels; 0 x 0 = the application's design size.
  explicit HeadlessPlatform(const Size& framePixels = Size());
  ~HeadlessPlatform();

  // Creates the view of the frame size if the game has none, asks the application for its GL
  // attributes and calls its launch hook; then runs the first frame.
  bool launch();
  // Steps n frames of exactly 1/60 s (nothing advances while the animation is stopped).
  void stepFrames(int n = 1);
  // Steps frames until at least seconds have passed: framesFor(seconds) frames.
  void wait(double seconds);
  // The frames whose end reaches that time: 1 s is 60 frames, 0.01 s one, 0 none.
  static int framesFor(double seconds);
  double time() const { return time_; }

  // Input for the next frame, view pixels with the origin at the top left.
  void touchDown(const Vec2& p, int id = 0);
  void touchMove(const Vec2& p, int id = 0);
  void touchUp(const Vec2& p, int id = 0);
  // Down and up at the same point, delivered before the next frame.
  void tap(const Vec2& p, int id = 0);
  void keyPress(KeyCode key);
  void keyRelease(KeyCode key);
  // Press and release.
  void key(KeyCode key);

  // The application's background and foreground handling, as a phone would call it.
  void enterBackground();
  void enterForeground();

  // The pretend device's frame in pixels.
  const Size& frameSize() const { return frame_; }

 private:
  Size frame_;
  std::unique_ptr<AppLifecycle> lifecycle_;
  double time_ = 0;
  unsigned long frames_ = 0;  // frames stepped; time_ = frames_ / 60 without accumulated drift
};

// Ends the engine's part of a process as if the process were killed: the director with every
// scene, scheduled callback and listener, then the application object, then the settings
// store's file (closed; an installed observer stays). Hosts and tests call it before the game
// starts again in the same process, and at their end.
void endEngineProcess();
// Puts back the defaults of what a host installs for a run: no log sink, the silent sound
// engine, the C library's randomness and no settings observer.
void restoreEngineServices();

}  // namespace engine
