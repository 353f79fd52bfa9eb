// HeadlessPlatform: the engine's loop with a manual clock, no window and queued input.
#include "engine/platform/headless/headless_platform.h"

#include <cmath>

#include "engine/audio/sound_engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/director/app_lifecycle.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/input/event_dispatcher.h"
#include "engine/store/settings_store.h"

namespace engine {

namespace {
// Runs the director on demand: a frame happens when the caller steps one, and each advances the
// game by the same kFrameSeconds, so results don't depend on wall time. launch() prepares the
// application, settles the frame size and runs the first frame; after that, touches and keys wait
// in the director's event dispatcher while stepFrames() or wait() moves the clock. The two free
// functions at the end clear process-wide services, not the state of one platform object.
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
}  // namespace

HeadlessPlatform::HeadlessPlatform(const Size& framePixels)
    : frame_(framePixels), lifecycle_(std::make_unique<AppLifecycle>("HeadlessPlatform")) {
  // 0 x 0: the application's design size (now if it is registered, else at the launch).
  if (!(frame_.width > 0 && frame_.height > 0)) frame_ = lifecycle_->config().designSize;
  if (frame_.width > 0 && frame_.height > 0) {
    View::setDefaultFrameSize(frame_);
    // The default is for views still to be made; one that already exists has to be resized itself.
    if (View* view = Director::getInstance()->getView()) view->setFrameSize(frame_);
  }
}

HeadlessPlatform::~HeadlessPlatform() = default;

bool HeadlessPlatform::launch() {
  if (!lifecycle_->prepare()) return false;
  if (!(frame_.width > 0 && frame_.height > 0)) frame_ = lifecycle_->config().designSize;
  bool ok = lifecycle_->launch(frame_, AppLifecycle::ViewMaker::Game);
  // Runs even when the launch reported failure. If the director is animating, frames_ is already 1
  // on return.
  stepFrames(1);
  return ok;
}

void HeadlessPlatform::stepFrames(int n) {
  for (int i = 0; i < n; ++i) {
    Director* director = Director::getInstance();
    // Checked on each turn, since a frame may itself stop the animation. Skipped turns count
    // neither as frames nor as time.
    if (!director->isAnimating()) continue;
    director->mainLoop(static_cast<float>(kFrameSeconds));
    ++frames_;
    // Multiplied from the count, not summed, so rounding errors don't build up over long runs.
    time_ = static_cast<double>(frames_) * kFrameSeconds;
  }
}

void HeadlessPlatform::wait(double seconds) { stepFrames(framesFor(seconds)); }

int HeadlessPlatform::framesFor(double seconds) {
  // Rounds up to whole frames: 0.51 s is 30.6, so 31. The small subtraction keeps a product a hair
  // above 30 from becoming 31. Zero or negative seconds give 0.
  double frames = std::ceil(seconds * 60.0 - 1e-6);
  return frames > 0 ? static_cast<int>(frames) : 0;
}

void HeadlessPlatform::touchDown(const Vec2& p, int id) {
  // Letterboxed, as the framed hosts do: a press on a bar reaches nothing.
  View* view = Director::getInstance()->getView();
  if (View::isLetterbox() && view != nullptr && !view->isInViewport(p)) return;
  dispatcher()->queueTouch(TouchPhase::Began, id, p);
}

void HeadlessPlatform::touchMove(const Vec2& p, int id) {
  dispatcher()->queueTouch(TouchPhase::Moved, id, p);
}

void HeadlessPlatform::touchUp(const Vec2& p, int id) {
  dispatcher()->queueTouch(TouchPhase::Ended, id, p);
}

void HeadlessPlatform::tap(const Vec2& p, int id) {
  // No frame runs between the two calls, so press and release are queued together for the next
  // one.
  touchDown(p, id);
  touchUp(p, id);
}

void HeadlessPlatform::keyPress(KeyCode key) { dispatcher()->queueKey(key, true); }

void HeadlessPlatform::keyRelease(KeyCode key) { dispatcher()->queueKey(key, false); }

void HeadlessPlatform::key(KeyCode key) {
  keyPress(key);
  keyRelease(key);
}

void HeadlessPlatform::enterBackground() { lifecycle_->enterBackground(); }

void HeadlessPlatform::enterForeground() { lifecycle_->enterForeground(); }

void endEngineProcess() {
  Director::reset();
  AppLifecycle::endApplication();
  SettingsStore::getInstance()->close();
}

void restoreEngineServices() {
  // Drops the engine's pointers to whatever a caller installed, so those objects can be destroyed
  // without being called again.
  SettingsStore::getInstance()->setObserver(nullptr);
  SoundEngine::setInstance(nullptr);
  setLogSink(nullptr);
  setRandomSource(nullptr);
}

}  // namespace engine
