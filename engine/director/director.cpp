// Director: the running scene, scene replacement with a fade, the frame step and the view
// conversions. Owns the scheduler, the action manager, the event dispatcher, the texture cache
// and the autorelease pool, and installs the hooks nodes reach them through.
#include "engine/director/director.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/actions/action_manager.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/director/application.h"
#include "engine/director/scheduler.h"
#include "engine/director/view.h"
#include "engine/input/event_dispatcher.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/node_hooks.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
Director* g_director = nullptr;
// Same tolerance as the scheduler's due times, so a fade of D seconds and a one-shot of D
// seconds started together end in the same frame.
constexpr double kTimeEpsilon = 1e-4;
}  // namespace

// What nodes, touches and screens need of the director.
class Director::Hooks final : public NodeHooks {
 public:
  explicit Hooks(Director* director) : director_(director) {}
  Scheduler* scheduler() override { return director_->scheduler_.get(); }
  ActionManager* actionManager() override { return director_->actionManager_.get(); }
  EventDispatcher* eventDispatcher() override { return director_->eventDispatcher_.get(); }
  TextureCache* textureCache() override { return director_->textureCache_.get(); }
  Vec2 convertToGL(const Vec2& viewPoint) const override {
    return director_->convertToGL(viewPoint);
  }
  Size visibleSize() const override { return director_->getVisibleSize(); }

 private:
  Director* director_;
};

Director* Director::getInstance() {
  if (g_director == nullptr) g_director = new Director(nullptr, nullptr);
  return g_director;
}

void Director::reset() {
  if (g_director == nullptr) {
    getInstance();  // a fresh one is all there is to reset to
    return;
  }
  // The instance stays reachable while scenes die: node destructors unregister themselves from
  // its scheduler, action manager and dispatcher.
  g_director->teardown();
  AutoreleasePool* pool = g_director->pool_.get();
  for (int round = 0; round < 16 && pool->size() > 0; ++round) pool->clear();
  g_director->teardown();  // anything the drained objects left behind
  Director* old = g_director;
  g_director = new Director(std::move(old->textureCache_), std::move(old->pool_));
  g_director->application_ = old->application_;
  old->application_ = nullptr;
  delete old;
}

void Director::adoptApplication(Application* app) {
  if (application_ != nullptr && application_ != app)
    logWarning("Application: a second application object replaces the first");
  application_ = app;
}

void Director::releaseApplication(Application* app) {
  if (application_ == app) application_ = nullptr;
}

void Director::endApplication() {
  Application* app = application_;
  application_ = nullptr;
  delete app;
}

Director::Director(std::unique_ptr<TextureCache> cache, std::unique_ptr<AutoreleasePool> pool)
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      textureCache_(cache != nullptr ? std::move(cache) : std::make_unique<TextureCache>()),
      pool_(pool != nullptr ? std::move(pool) : std::make_unique<AutoreleasePool>()),
      hooks_(std::make_unique<Hooks>(this)) {
  scheduler_->setActionManager(actionManager_.get());
  AutoreleasePool::setCurrent(pool_.get());
  NodeHooks::install(hooks_.get());
}

// The scenes and the view went in teardown. The subsystems go in this order; the cache and the
// pool were handed on by reset, so normally they are gone already.
Director::~Director() {
  if (NodeHooks::current() == hooks_.get()) NodeHooks::install(nullptr);
  eventDispatcher_.reset();
  actionManager_.reset();
  scheduler_.reset();
  hooks_.reset();
  textureCache_.reset();
  pool_.reset();
}

void Director::updateSceneRoots() {
  eventDispatcher_->setSceneRoots(runningScene_.get(), nextScene_.get());
}

void Director::teardown() {
  RefPtr<Scene> running = std::move(runningScene_);
  RefPtr<Scene> next = std::move(nextScene_);
  RefPtr<Scene> pending = std::move(pendingScene_);
  updateSceneRoots();
  if (next) {
    next->onExit();
    next.reset();
  }
  if (running) {
    running->onExit();
    running.reset();
  }
  pending.reset();
  view_.reset();  // the member is empty before the view goes
  eventDispatcher_->removeAll();
  scheduler_->removeAll();
  actionManager_->removeAll();
  afterFrame_ = nullptr;
}

void Director::setView(View* view) {
  if (view == view_) return;
  view_.reset(view);
}

Size Director::getVisibleSize() const {
  return view_ != nullptr ? view_->getVisibleSize() : View::getDefaultFrameSize();
}

Vec2 Director::getVisibleOrigin() const {
  return view_ != nullptr ? view_->getVisibleOrigin() : Vec2(0, 0);
}

Size Director::getWinSize() const {
  return view_ != nullptr ? view_->getDesignResolutionSize() : View::getDefaultFrameSize();
}

Vec2 Director::convertToGL(const Vec2& viewPoint) const {
  if (view_ == nullptr) {
    return Vec2(viewPoint.x, View::getDefaultFrameSize().height - viewPoint.y);
  }
  Rect area = view_->getViewportRect();
  return Vec2((viewPoint.x - area.getMinX()) / view_->getScaleX(),
              (area.getMaxY() - viewPoint.y) / view_->getScaleY());
}

bool Director::loadImageAtlas(const std::string& indexFile) {
  return textureCache_->loadAtlasIndex(indexFile);
}

void Director::runWithScene(Scene* scene) {
  if (scene == nullptr) {
    logWarning("Director: runWithScene called without a scene");
    return;
  }
  if (runningScene_ != nullptr) {
    replaceScene(scene);
    return;
  }
  runningScene_.reset(scene);
  updateSceneRoots();
  notifySceneObserver(scene, 0.0f);
  scene->onEnter();
}

void Director::replaceScene(Scene* scene, float fadeSeconds) {
  if (scene == nullptr) {
    logWarning("Director: replaceScene called without a scene");
    return;
  }
  if (runningScene_ == nullptr && nextScene_ == nullptr) {
    runWithScene(scene);
    return;
  }
  if (scene == runningScene_ && nextScene_ == nullptr && pendingScene_ == nullptr) {
    logWarning("Director: replaceScene called with the running scene; ignored");
    return;
  }
  if (fadeSeconds < 0) fadeSeconds = 0;
  notifySceneObserver(scene, fadeSeconds);
  if (nextScene_ != nullptr || pendingScene_ != nullptr) {
    // A fade is running or a swap is already waiting: the latest request waits its turn.
    pendingScene_.reset(scene);
    pendingFade_ = fadeSeconds;
    return;
  }
  if (fadeSeconds > 0) {
    startFade(scene, fadeSeconds);
  } else {
    pendingScene_.reset(scene);
    pendingFade_ = 0;
  }
}

void Director::notifySceneObserver(Scene* scene, float fadeSeconds) {
  // Copied: the observer may replace itself.
  if (sceneObserver_) {
    std::function<void(Scene*, float)> observer = sceneObserver_;
    observer(scene, fadeSeconds);
  }
}

void Director::startFade(Scene* scene, float seconds) {
  nextScene_.reset(scene);
  uploadedAhead_ = false;
  fadeStartFrame_ = totalFrames_;
  updateSceneRoots();
  fadeDuration_ = seconds;
  fadeStart_ = scheduler_->getTime();
  // Fingers down on the old screen are finished for it; nothing reaches either screen until the
  // fade ends.
  eventDispatcher_->cancelAllTouches();
  eventDispatcher_->setEnabled(false);
  scene->onEnter();
}

void Director::finishTransition() {
  RefPtr<Scene> old = std::move(runningScene_);
  runningScene_ = std::move(nextScene_);
  updateSceneRoots();
  eventDispatcher_->setEnabled(true);
  if (old) {
    old->onExit();
    old.reset();
    // Images only the replaced screen showed leave memory (CPU and GPU) now.
    textureCache_->removeUnused();
  }
  if (pendingScene_) {
    if (pendingFade_ > 0) {
      RefPtr<Scene> scene = std::move(pendingScene_);
      startFade(scene.get(), pendingFade_);  // which keeps a reference of its own
    } else {
      setNextSceneNow();
    }
  }
}

void Director::setNextSceneNow() {
  RefPtr<Scene> old = std::move(runningScene_);
  runningScene_ = std::move(pendingScene_);  // the pending reference becomes the running one
  updateSceneRoots();
  eventDispatcher_->cancelAllTouches();
  if (old) old->onExit();
  runningScene_->onEnter();
  if (old) {
    old.reset();
    textureCache_->removeUnused();
  }
}

float Director::fadeProgress() const {
  if (nextScene_ == nullptr || fadeDuration_ <= 0) return 0;
  double p = (scheduler_->getTime() - fadeStart_) / fadeDuration_;
  return static_cast<float>(std::min(1.0, std::max(0.0, p)));
}

float Director::getFadeAlpha() const {
  if (nextScene_ == nullptr) return 0;
  float p = fadeProgress();
  return p < 0.5f ? p * 2.0f : (1.0f - p) * 2.0f;
}

void Director::stepTransition() {
  if (nextScene_ != nullptr) {
    if (scheduler_->getTime() + kTimeEpsilon >= fadeStart_ + fadeDuration_) finishTransition();
  } else if (pendingScene_ != nullptr) {
    if (pendingFade_ > 0) {
      RefPtr<Scene> scene = std::move(pendingScene_);
      startFade(scene.get(), pendingFade_);
    } else {
      setNextSceneNow();
    }
  }
}

void Director::noticeViewChange() {
  if (view_ == nullptr) return;
  ViewState now{view_->getVisibleSize(), view_->isTall(), view_->getLayoutInsets()};
  // The first frame tells them too: the view may have changed after a scene was set up and
  // before any frame ran (a page's first layout). Screens laid out for the view do nothing.
  const bool changed =
      !hasViewState_ || !(now.visible == viewState_.visible && now.tall == viewState_.tall &&
                          now.insets == viewState_.insets);
  viewState_ = now;
  hasViewState_ = true;
  if (!changed) return;
  // Retained meanwhile: a screen laying itself out must not end a scene it is told about.
  std::vector<RefPtr<Scene>> scenes;
  for (Scene* scene : {runningScene_.get(), nextScene_.get(), pendingScene_.get()}) {
    if (scene != nullptr && std::find(scenes.begin(), scenes.end(), scene) == scenes.end())
      scenes.emplace_back(scene);
  }
  for (const RefPtr<Scene>& scene : scenes) scene->onViewChanged();
}

void Director::mainLoop(float dt) {
  if (!animating_) return;
  noticeViewChange();
  eventDispatcher_->dispatchQueued();
  scheduler_->update(dt);
  stepTransition();
  if (renderer_ != nullptr) drawScene();
  ++totalFrames_;
  // Copied: the hook may replace itself, and nothing of this object is touched after it runs.
  if (afterFrame_) {
    std::function<void()> hook = afterFrame_;
    hook();
  }
  pool_->clear();
}

void Director::drawScene() {
  if (renderer_ == nullptr) return;
  Size visible = getVisibleSize();
  Size frame = view_ != nullptr ? view_->getFrameSize() : visible;
  if (view_ != nullptr && View::isLetterbox()) {
    // The design area in GL's pixels (origin bottom left); the bars around it in their colour.
    Rect area = view_->getViewportRect();
    renderer_->setViewport(
        Rect(area.getMinX(), frame.height - area.getMaxY(), area.size.width, area.size.height),
        View::getLetterboxColor());
  } else {
    renderer_->setViewport(Rect(0, 0, frame.width, frame.height), Color4B(0, 0, 0, 255));
  }
  renderer_->beginFrame(static_cast<int>(frame.width), static_cast<int>(frame.height), visible);
  Scene* shown = runningScene_.get();
  if (nextScene_ && fadeProgress() >= 0.5f) shown = nextScene_.get();
  if (shown != lastShown_) {
    lastShown_ = shown;
    renderer_->sceneChanged();
  }
  if (shown != nullptr) shown->visit(renderer_, AffineTransform::identity());
  if (overlay_) overlay_(renderer_);
  float alpha = getFadeAlpha();
  if (alpha > 0) {
    auto a = static_cast<uint8_t>(std::lround(std::min(1.0f, alpha) * 255.0f));
    renderer_->drawRect(Rect(0, 0, visible.width, visible.height), Color4B(0, 0, 0, a));
  }
  renderer_->endFrame();
  if (nextScene_ != nullptr && shown != nextScene_.get() && !uploadedAhead_ &&
      totalFrames_ != fadeStartFrame_ && renderer_->uploadAheadBudget() > 0) {
    // While the outgoing scene still shows, the incoming one's pages go up a few at a time,
    // from the frame after the one that set it up.
    renderer_->beginCollect();
    nextScene_->visit(renderer_, AffineTransform::identity());
    uploadedAhead_ = renderer_->uploadAhead(renderer_->endCollect());
  }
}

}  // namespace engine
