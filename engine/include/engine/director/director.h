// Director: the one deliberate singleton. Owns the application object, the running scene, the
// scheduler, the action manager, the event dispatcher, the texture cache and the autorelease
// pool; replaces scenes with
// a fade; runs one frame at a time when the platform asks. Nodes reach what they need of it
// through the hooks it installs (engine/scene/node_hooks.h), never through this header.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/director/view.h"

namespace engine {

class ActionManager;
class Application;
class AutoreleasePool;
class EventDispatcher;
class View;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

class Director {
 public:
  // The director, made on first use; never nullptr.
  static Director* getInstance();
  // Destroys every scene, callback, action and listener and starts afresh (a new process state,
  // for hosts that restart the game and for tests). The texture cache and the autorelease pool
  // pass to the new director: decoded images stay decoded for the process; so does the
  // application object. A director exists afterwards.
  static void reset();

  // The application object: constructing one hands it to the director, which owns it until
  // endApplication (a second one replaces the first as the application, logged). nullptr before.
  Application* getApplication() const { return application_; }
  void adoptApplication(Application* app);
  // Forgets app if it is the one held (the application's destructor calls it).
  void releaseApplication(Application* app);
  // Deletes the application object held, if any (the end of the game's process).
  void endApplication();

  // The view the screens are laid out for (retained; replaces the previous one).
  void setView(View* view);
  // The view set last; nullptr before the platform or the game sets one.
  View* getView() const { return view_.get(); }
  // Whether frame statistics are asked for (off by default). Only recorded: the game switches
  // them off at launch, and no host draws statistics.
  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }
  // Seconds per frame the game asks for (default 1/60); the platform's clock decides.
  void setAnimationInterval(float seconds) { animationInterval_ = seconds; }
  float getAnimationInterval() const { return animationInterval_; }

  // Visible area in design units (from the view; the frame size when no design resolution).
  Size getVisibleSize() const;
  // Bottom left corner of the visible area in design units (0, 0).
  Vec2 getVisibleOrigin() const;
  // The design resolution after the policy (the default frame size when there is no view).
  Size getWinSize() const;
  // A view point (pixels, origin top left) to GL coordinates (design units, origin bottom left).
  Vec2 convertToGL(const Vec2& viewPoint) const;

  // Images named in this atlas index (written by the asset build) draw from shared pages, so a
  // screen's images batch together; their names and sizes stay those of their files. False, after
  // a log line, when the index cannot be read: images then load one by one.
  bool loadImageAtlas(const std::string& indexFile);

  // Runs the first scene at once (retained).
  void runWithScene(Scene* scene);
  // Replaces the running scene. With fadeSeconds > 0: the outgoing scene fades to black over the
  // first half, the incoming one from black over the second; no touch or key reaches any screen
  // meanwhile, and the old scene is released when the fade ends. With 0: the swap happens at the
  // end of the current frame. A replace requested while a transition runs waits for it to end.
  void replaceScene(Scene* scene, float fadeSeconds = 0.0f);
  // The scene shown (the outgoing one during a fade); nullptr before the first.
  Scene* getRunningScene() const { return runningScene_.get(); }
  // The incoming scene during a fade, else nullptr.
  Scene* getNextScene() const { return nextScene_.get(); }
  // True while a fade runs.
  bool isTransitionRunning() const { return nextScene_ != nullptr; }
  // 0..1 darkness of the fade overlay this frame.
  float getFadeAlpha() const;

  // While stopped no frame advances time, actions or callbacks.
  void stopAnimation() { animating_ = false; }
  // Lets frames run again (the default).
  void startAnimation() { animating_ = true; }
  // False between stopAnimation and startAnimation.
  bool isAnimating() const { return animating_; }

  // One frame of dt seconds: dispatch queued input, scheduler (callbacks, actions), transition,
  // draw (when a renderer is set), drain the autorelease pool. Does nothing while stopped.
  void mainLoop(float dt);
  // Draws the current frame through the renderer without advancing time.
  void drawScene();
  // Frames run by mainLoop since this director was made.
  unsigned long getTotalFrames() const { return totalFrames_; }

  // Where frames are drawn (not owned; nullptr: frames are not drawn, as in most tests).
  void setRenderer(Renderer* renderer) { renderer_ = renderer; }
  Renderer* getRenderer() const { return renderer_; }
  // The director's own scheduler, action manager and event dispatcher (never nullptr; they live
  // as long as the director).
  Scheduler* getScheduler() const { return scheduler_.get(); }
  ActionManager* getActionManager() const { return actionManager_.get(); }
  EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
  // Owned by the director; the same objects for the whole process (see reset).
  TextureCache* getTextureCache() const { return textureCache_.get(); }
  AutoreleasePool* getAutoreleasePool() const { return pool_.get(); }

  // Called at the end of each frame after drawing (hosts use it for screenshots and dumps).
  void setAfterFrameHook(const std::function<void()>& hook) { afterFrame_ = hook; }
  // Draws the host's own controls over the running scene each frame, in design units, before
  // a scene fade darkens the frame (the desktop and web sound toggle).
  void setOverlay(const std::function<void(Renderer*)>& overlay) { overlay_ = overlay; }
  // Called with the new scene and its fade (0 for none) whenever runWithScene or replaceScene
  // accepts a scene (hosts record the screens a session goes through). Dropped by reset().
  void setSceneObserver(const std::function<void(Scene*, float)>& observer) {
    sceneObserver_ = observer;
  }

 private:
  class Hooks;
  // Takes over the cache and the pool when given (reset), else makes its own.
  Director(std::unique_ptr<TextureCache> cache, std::unique_ptr<AutoreleasePool> pool);
  ~Director();
  // Tells the event dispatcher which scenes are shown (after every change of them).
  void updateSceneRoots();
  // Tells the scenes held when the view's visible size, layout or margins changed since the
  // last frame.
  void noticeViewChange();
  void finishTransition();
  void notifySceneObserver(Scene* scene, float fadeSeconds);
  void setNextSceneNow();
  void startFade(Scene* scene, float seconds);
  void stepTransition();
  void teardown();
  float fadeProgress() const;

  Application* application_ = nullptr;
  RefPtr<View> view_;
  Renderer* renderer_ = nullptr;
  // Owned; freed in the destructor in the order the others' destructors need.
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actionManager_;
  std::unique_ptr<EventDispatcher> eventDispatcher_;
  std::unique_ptr<TextureCache> textureCache_;
  std::unique_ptr<AutoreleasePool> pool_;
  std::unique_ptr<Hooks> hooks_;
  // Kept scenes; teardown lets them go (before the subsystems they unregister from).
  RefPtr<Scene> runningScene_;
  RefPtr<Scene> nextScene_;
  const Scene* lastShown_ = nullptr;  // the scene the last frame drew (compared, never used)
  bool uploadedAhead_ = false;        // the incoming scene's pages are all up (see drawScene)
  unsigned long fadeStartFrame_ = 0;  // the frame the running fade started in
  RefPtr<Scene> pendingScene_;        // waits for a running transition or the frame's end
  float pendingFade_ = 0;
  float fadeDuration_ = 0;
  double fadeStart_ = 0;  // scheduler time when the fade began
  bool displayStats_ = false;
  bool animating_ = true;
  float animationInterval_ = 1.0f / 60.0f;
  unsigned long totalFrames_ = 0;
  struct ViewState {
    Size visible;
    bool tall = false;
    EdgeInsets insets;
  };
  ViewState viewState_;  // what the last frame showed
  bool hasViewState_ = false;
  std::function<void()> afterFrame_;
  std::function<void(Renderer*)> overlay_;
  std::function<void(Scene*, float)> sceneObserver_;
};

}  // namespace engine
