// desktop_session: the desktop window app (same platform, window, renderer and game) playing a
// scripted session for bench/compare: title -> Play -> the first pack -> N levels spelled tile by
// tile, each followed by Next, with what the window app adds (letterbox, speaker icon). Taps go in
// through the event dispatcher as the platform's own do.
// Prints, one per line: "levels N", "seconds S" (launch to the end), "rss_kib_after_level_K V"
// for every level K (VmRSS when its completion panel is up) and "draw_calls_SCREEN N", the most
// draw calls of a frame on the title, on the pack list while a drag scrolls it, on the play screen
// while letters go in, with the completion panel up, and while one screen fades into another. Exit
// status 1 when a step fails. Frames that would show what the window shows are left out, as the
// window app leaves them (--redraw-every-frame draws them all).
// With --journey the session goes title -> Play -> the first pack -> its level spelled -> Next ->
// the hint pop-up opened (the coin counter) and closed -> back to the packs -> the second pack ->
// back to the packs -> back to the title, and prints "journey_frames N", "journey_work_worst_ms",
// "journey_work_p99_ms" (the main thread's own work of a frame, before its swap and the wait for
// the next: input, logic, drawing, uploads), "journey_worst_step" (where the worst frame was) and
// "journey_worst_STEP_ms" for each step of the journey; the launch's first frame is left out of
// them (start-up) and printed as "journey_launch_frame_ms".
// With --idle S the session stops at the first level's play screen and leaves it untouched for S
// seconds, then prints "idle_seconds", "idle_cpu_s" (the process's user + system CPU over them),
// "idle_frames" (frames the game ran) and "idle_presented" (frames drawn and swapped).
//   desktop_session [--levels N] [--idle S] [--journey] [--redraw-every-frame] [--size WxH]
//                   [--data DIR]
//                   [--assets DIR]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/muting_sound_engine.h"
#include "engine/core/file_utils.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/input/event_dispatcher.h"
#include "engine/platform/desktop/desktop_platform.h"
#include "engine/render/renderer.h"
#include "engine/scene/inspector.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "game/app/keyboard_play.h"
#include "host/native/native_host.h"
#include "host/native/sound_toggle.h"

namespace {

// What the running screen names: its nodes, and its integer members and arrays.
class Report : public engine::Inspector {
 public:
  void node(const std::string& name, const engine::Node* node) override { nodes[name] = node; }
  void member(const std::string& name, int value) override { ints[name] = value; }
  void member(const std::string&, float) override {}
  void member(const std::string&, bool) override {}
  void member(const std::string&, const std::string&) override {}
  void member(const std::string&, const engine::Vec2&) override {}
  void member(const std::string&, const engine::Size&) override {}
  void member(const std::string& name, const std::vector<int>& values) override {
    arrays[name] = values;
  }
  std::map<std::string, const engine::Node*> nodes;
  std::map<std::string, int> ints;
  std::map<std::string, std::vector<int>> arrays;
};

engine::Node* runningScreen() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr || scene->getChildren().empty()) return nullptr;
  return scene->getChildren().front();
}

long rssKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class Session {
 public:
  Session(int levels, double idleSeconds, bool journey)
      : levels_(levels), idleSeconds_(idleSeconds), journey_(journey) {}

  // The main thread's work of the frame just run (the platform's figure, after the frame's hook).
  void frameWork(double seconds) {
    if (!journey_ || done_) return;
    const double ms = seconds * 1000.0;
    if (frame_ <= 1) {  // the launch's first frame is start-up, timed on its own by bench/compare
      launchMs_ = ms;
      return;
    }
    work_.push_back(ms);
    double& worst = stepWorst_[stepName()];
    worst = std::max(worst, ms);
    if (ms > worstMs_) {
      worstMs_ = ms;
      worstStep_ = stepName();
    }
  }

  void afterFrame() {
    ++frame_;
    countDrawCalls();
    engine::EventDispatcher* input = engine::Director::getInstance()->getEventDispatcher();
    if (drag_ > 0) {
      dragFrame(input);
      return;
    }
    if (upPending_) {
      input->queueTouch(engine::TouchPhase::Ended, 0, upAt_);
      upPending_ = false;
      return;
    }
    if (done_ || frame_ < next_) return;
    switch (phase_) {
      case Phase::Title:  // the play button has risen
        if (tap("Play_Btn")) wait(journey_ ? Phase::Packs : Phase::Scroll, journey_ ? 90 : 45);
        break;
      case Phase::Scroll:  // drags the pack list down and back, then lets it settle
        drag_ = 1;
        wait(Phase::Packs, 120);
        break;
      case Phase::Packs:
        if (tap("Pack_Play_Btn[0]")) wait(Phase::Level, 75);
        break;
      case Phase::Level:
        if (idleSeconds_ > 0) {
          wait(Phase::IdleStart, 120);  // two more seconds for anything still settling
        } else if (findTiles()) {
          wait(Phase::Spell, 0);
        }
        break;
      case Phase::HintOpen:  // the coin counter opens the hint pop-up
        if (tap("Coin_Frame")) wait(Phase::HintClose, 90);  // it opens over 1 s
        break;
      case Phase::HintClose:
        if (tap("Popup_No_Btn")) wait(Phase::PlayBack, 90);
        break;
      case Phase::PlayBack:
        if (tap("Back_Btn")) wait(Phase::OtherPack, 90);
        break;
      case Phase::OtherPack:
        if (tap("Pack_Play_Btn[1]")) wait(Phase::OtherBack, 120);
        break;
      case Phase::OtherBack:
        if (tap("Back_Btn")) wait(Phase::PacksBack, 90);
        break;
      case Phase::PacksBack:
        if (tap("Back_Btn")) wait(Phase::TitleAgain, 150);
        break;
      case Phase::TitleAgain:
        if (runningScreen() == nullptr ||
            std::strcmp(runningScreen()->getClassName(), "HelloWorld"))
          fail("the journey did not end on the title");
        else
          finish(true);
        break;
      case Phase::IdleStart:
        startIdle();
        break;
      case Phase::Idle:
        idleFrame();
        break;
      case Phase::Spell:
        if (tile_ < tiles_.size()) {
          if (tap("Letter_Tile[" + std::to_string(tiles_[tile_++]) + "]")) next_ = frame_ + 3;
        } else {
          wait(Phase::Solved, 80);  // the completion panel settles
        }
        break;
      case Phase::Solved:
        ++level_;
        rss_.push_back(rssKib());
        if (journey_) {
          if (tap("Next_Btn")) wait(Phase::HintOpen, 90);
        } else if (level_ >= levels_) {
          finish(true);
        } else if (tap("Next_Btn")) {
          wait(Phase::Level, 80);
        }
        break;
    }
  }

  bool ok() const { return ok_; }
  void print(double seconds) const {
    std::printf("levels %d\nseconds %.3f\n", level_, seconds);
    for (size_t i = 0; i < rss_.size(); ++i)
      std::printf("rss_kib_after_level_%zu %ld\n", i + 1, rss_[i]);
    for (const auto& entry : drawCalls_)
      std::printf("draw_calls_%s %u\n", entry.first.c_str(), entry.second);
    if (journey_ && !work_.empty()) {
      std::vector<double> sorted = work_;
      std::sort(sorted.begin(), sorted.end());
      const size_t p99 = std::min(sorted.size() - 1, sorted.size() * 99 / 100);
      std::printf(
          "journey_frames %zu\njourney_work_worst_ms %.2f\njourney_work_p99_ms %.2f\n"
          "journey_worst_step %s\njourney_launch_frame_ms %.2f\n",
          sorted.size(), worstMs_, sorted[p99], worstStep_.c_str(), launchMs_);
      for (const auto& entry : stepWorst_)
        std::printf("journey_worst_%s_ms %.2f\n", entry.first.c_str(), entry.second);
    }
    if (idleSeconds_ > 0) {
      std::printf("idle_seconds %.3f\nidle_cpu_s %.4f\nidle_frames %ld\nidle_presented %lu\n",
                  idleWall_, idleCpu_, idleFrames_, idlePresented_);
    }
  }

 private:
  enum class Phase {
    Title,
    Scroll,
    Packs,
    Level,
    Spell,
    Solved,
    HintOpen,
    HintClose,
    PlayBack,
    OtherPack,
    OtherBack,
    PacksBack,
    TitleAgain,
    IdleStart,
    Idle
  };

  // The journey's step a frame belongs to: the screen change the last tap started, and what
  // follows it until the next tap.
  const char* stepName() const {
    switch (phase_) {
      case Phase::Title:
        return level_ == 0 ? "title" : "title_again";
      case Phase::Packs:
        return "packs";
      case Phase::Level:
        return level_ == 0 ? "level" : "next_level";
      case Phase::Spell:
        return "spelling";
      case Phase::Solved:
        return "completion";
      case Phase::HintOpen:
        return "next_level";
      case Phase::HintClose:
        return "hint_popup";
      case Phase::PlayBack:
        return "hint_closed";
      case Phase::OtherPack:
        return "back_to_packs";
      case Phase::OtherBack:
        return "other_pack";
      case Phase::PacksBack:
        return "back_to_packs_again";
      case Phase::TitleAgain:
        return "title_again";
      default:
        return "other";
    }
  }

  // The play screen has settled: from now on nothing touches it.
  void startIdle() {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (renderer == nullptr) {
      fail("no renderer");
      return;
    }
    phase_ = Phase::Idle;
    idleStartWall_ = wallSeconds();
    idleStartCpu_ = cpuSeconds();
    idleStartFrame_ = frame_;
    idleStartPresented_ = renderer->presentedFrames();
  }
  void idleFrame() {
    const double wall = wallSeconds() - idleStartWall_;
    if (wall < idleSeconds_) return;
    idleWall_ = wall;
    idleCpu_ = cpuSeconds() - idleStartCpu_;
    idleFrames_ = frame_ - idleStartFrame_;
    idlePresented_ =
        engine::Director::getInstance()->getRenderer()->presentedFrames() - idleStartPresented_;
    finish(true);
  }

  // The frame just drawn counts for the screen the session is on.
  void countDrawCalls() {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (renderer == nullptr) return;
    const char* screen = nullptr;
    if (phase_ == Phase::Title && frame_ > 60) screen = "title";
    if (drag_ > 0) screen = "packs_scrolling";
    if (phase_ == Phase::Spell && tile_ > 0) screen = "play_input";
    if (phase_ == Phase::Solved && frame_ + 20 > next_) screen = "play_completion";
    // Every frame of a fade between screens (title -> packs -> play -> the next level).
    if (engine::Director::getInstance()->getFadeAlpha() > 0) screen = "screen_fades";
    if (screen == nullptr) return;
    unsigned& most = drawCalls_[screen];
    most = std::max(most, renderer->lastFrameStats().drawCalls);
  }

  // A touch in the middle of the list, 10 frames down by 120 pixels, 10 back, then up.
  void dragFrame(engine::EventDispatcher* input) {
    engine::View* view = engine::Director::getInstance()->getView();
    if (view == nullptr) {
      drag_ = 0;
      return;
    }
    const engine::Size frame = view->getFrameSize();
    const float x = frame.width / 2;
    const float y0 = frame.height / 2;
    const float offset = drag_ <= 11 ? (drag_ - 1) * 12.0f : (21 - drag_) * 12.0f;
    const engine::Vec2 at(x, y0 + offset);
    if (drag_ == 1) {
      input->queueTouch(engine::TouchPhase::Began, 0, at);
    } else if (drag_ < 21) {
      input->queueTouch(engine::TouchPhase::Moved, 0, at);
    } else {
      input->queueTouch(engine::TouchPhase::Ended, 0, at);
      drag_ = 0;
      return;
    }
    ++drag_;
  }

  void wait(Phase phase, long frames) {
    phase_ = phase;
    next_ = frame_ + frames;
  }
  void finish(bool ok) {
    ok_ = ok;
    done_ = true;
    engine::DesktopPlatform::requestQuit();
  }
  bool fail(const std::string& what) {
    std::fprintf(stderr, "desktop_session: level %d: %s\n", level_ + 1, what.c_str());
    finish(false);
    return false;
  }

  // Down now at the node's centre, up after the next frame.
  bool tap(const std::string& name) {
    engine::Node* screen = runningScreen();
    if (screen == nullptr) return fail("no screen");
    Report report;
    screen->inspect(report);
    auto it = report.nodes.find(name);
    if (it == report.nodes.end() || it->second == nullptr)
      return fail(std::string(screen->getClassName()) + " has no " + name);
    const engine::Node* node = it->second;
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 world =
        node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    engine::View* view = engine::Director::getInstance()->getView();
    if (view == nullptr) return fail("no view");
    const engine::Vec2 pixel(world.x * view->getScaleX(),
                             view->getFrameSize().height - world.y * view->getScaleY());
    engine::Director::getInstance()->getEventDispatcher()->queueTouch(engine::TouchPhase::Began, 0,
                                                                      pixel);
    upAt_ = pixel;
    upPending_ = true;
    return true;
  }

  // For each answer slot, a distinct pool tile with its letter (as the sim journeys do).
  bool findTiles() {
    engine::Node* screen = runningScreen();
    if (screen == nullptr) return fail("no screen");
    Report report;
    screen->inspect(report);
    const int length = report.ints["Name_Length"];
    const std::vector<int>& chars = report.arrays["Name_Chars"];
    const std::vector<int>& pool = report.arrays["Pool_Letters"];
    const std::vector<int>& state = report.arrays["Letter_State"];
    if (length <= 0 || chars.size() < static_cast<size_t>(length)) return fail("no answer");
    tiles_.clear();
    tile_ = 0;
    for (int slot = 0; slot < length; ++slot) {
      int found = -1;
      for (size_t i = 0; i < pool.size() && found < 0; ++i) {
        bool used = false;
        for (int t : tiles_) used = used || t == static_cast<int>(i);
        if (!used && pool[i] == chars[slot] && i < state.size() && state[i] == 0)
          found = static_cast<int>(i);
      }
      if (found < 0) return fail("no tile for slot " + std::to_string(slot));
      tiles_.push_back(found);
    }
    return true;
  }

  const int levels_;
  const double idleSeconds_;
  const bool journey_;
  std::vector<double> work_;  // the journey's frames, ms each
  std::map<std::string, double> stepWorst_;
  double worstMs_ = 0, launchMs_ = 0;
  std::string worstStep_;
  double idleStartWall_ = 0, idleStartCpu_ = 0, idleWall_ = 0, idleCpu_ = 0;
  long idleStartFrame_ = 0, idleFrames_ = 0;
  unsigned long idleStartPresented_ = 0, idlePresented_ = 0;
  long frame_ = 0, next_ = 100;  // the title's entrances take about 1.6 s
  Phase phase_ = Phase::Title;
  int level_ = 0;
  std::vector<int> tiles_;
  size_t tile_ = 0;
  bool upPending_ = false;
  engine::Vec2 upAt_;
  bool done_ = false, ok_ = false;
  std::vector<long> rss_;
  int drag_ = 0;  // frame of a running drag, 0 = none
  std::map<std::string, unsigned> drawCalls_;
};

}  // namespace

int main(int argc, char** argv) {
  engine::DesktopOptions options;
  options.width = 768;
  options.height = 1024;
  options.assetsDir = engine::FileUtils::defaultAssetRoot(PICNAME_ASSETS_DIR);
  options.skipUnchangedFrames = true;
  int levels = 10;
  double idle = 0;
  bool journey = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--redraw-every-frame") {
      options.skipUnchangedFrames = false;
      continue;
    }
    if (arg == "--journey") {
      journey = true;
      continue;
    }
    if (i + 1 >= argc) return 2;
    if (arg == "--levels") {
      levels = std::atoi(argv[i + 1]);
    } else if (arg == "--idle") {
      idle = std::atof(argv[i + 1]);
    } else if (arg == "--size") {
      if (!engine::parsePixelSize(argv[i + 1], options.width, options.height)) return 2;
    } else if (arg == "--data") {
      options.dataDir = argv[i + 1];
    } else if (arg == "--assets") {
      options.assetsDir = argv[i + 1];
    } else {
      std::fprintf(stderr,
                   "usage: desktop_session [--levels N] [--idle S] [--journey] "
                   "[--redraw-every-frame] [--size WxH] [--data DIR] [--assets DIR]\n");
      return 2;
    }
    ++i;
  }
  if (levels <= 0 || idle < 0) return 2;
  if (journey && idle > 0) return 2;
  Session session(levels, idle, journey);
  engine_start_hook();
  // What the window app adds to the game's frames: the letterbox, keyboard play and the speaker
  // icon over every frame (its draw calls count).
  engine::View::setLetterbox(true, host::kBarColor);
  game::setKeyboardPlay(true);
  engine::MutingSoundEngine mute(nullptr, false);
  host::SoundToggle sound(&mute, nullptr);
  sound.install();
  options.soundFront = &mute;
  engine::Director::getInstance()->setAfterFrameHook([&session] { session.afterFrame(); });
  options.onFrameWork = [&session](double seconds) { session.frameWork(seconds); };
  const auto start = std::chrono::steady_clock::now();
  engine::DesktopPlatform platform(options);
  const int status = platform.run();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  session.print(seconds);
  return status != 0 ? status : (session.ok() ? 0 : 1);
}
