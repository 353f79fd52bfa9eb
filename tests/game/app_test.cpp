// Start-up: the start hook, the first-run defaults and what the store gives back, the level
// counts, the director and view set-up, and going to the background and back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/director/scheduler.h"
#include "engine/director/view.h"
#include "game/app/game_app.h"
#include "game/menus/hello_world.h"
#include "game_test_support.h"

namespace {

// One notification from the settings store, recorded so that a test can compare a whole launch's
// writes, in order, with an expected list.
struct StoreOp {
  engine::SettingsStore::Op op;
  std::string key;
  int value;
  bool operator==(const StoreOp& o) const {
    // A flush carries no meaningful value, so its value is left out of the comparison. The key
    // still counts: flush() below matches only a notification whose key is empty.
    return op == o.op && key == o.key &&
           (op == engine::SettingsStore::Op::Flush || value == o.value);
  }
};

// Lets a failed comparison print readable steps, such as "set COIN_STORE_KEY=1000" or "flush",
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const StoreOp& s) {
  if (s.op == engine::SettingsStore::Op::Flush) return os << "flush";
  return os << "set " << s.key << "=" << s.value;
}

StoreOp set(const char* key, int value) { return {engine::SettingsStore::Op::Set, key, value}; }
StoreOp flush() { return {engine::SettingsStore::Op::Flush, "", 0}; }

// Records what the store is asked to do through an observer, on top of the base fixture's sound
// and log recordings. Writes made by a test itself are recorded too, so tests that prepare the
// store clear storeOps before the launch they check.
class AppTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, so nothing it does to the store lands in storeOps.
    GameTest::SetUp();
    engine::SettingsStore::getInstance()->setObserver(
        [this](engine::SettingsStore::Op op, const std::string& key, int value) {
          storeOps.push_back({op, key, value});
        });
  }
  void TearDown() override {
    // The observer holds this fixture's pointer, so it is detached before the fixture goes away.
    engine::SettingsStore::getInstance()->setObserver(nullptr);
    GameTest::TearDown();
  }

  void storeNow(const char* key, int value) {
    engine::SettingsStore::getInstance()->setIntegerForKey(key, value);
    engine::SettingsStore::getInstance()->flush();
  }
  // The process ends and starts again, with new recordings.
  void restartProcess() {
    // Hides the base version and calls it. storeOps is not cleared here; a test that wants only
    // the next launch's operations clears it itself.
    GameTest::restartProcess();
    sound.clear();
    logs.clear();
  }

  std::vector<StoreOp> storeOps;
};

TEST_F(AppTest, StartHookLogsItsNameUnderMainAndCreatesTheApplication) {
  ASSERT_EQ(engine::Application::getInstance(), nullptr);
  engine_start_hook();
  engine::Application* app = engine::Application::getInstance();
  ASSERT_NE(app, nullptr);
  // An ASSERT, because the lines below index entry 0, which must exist.
  ASSERT_EQ(logs.entries().size(), 1u);
  EXPECT_EQ(logs.entries()[0].priority, engine::LogPriority::Debug);
  EXPECT_EQ(logs.entries()[0].tag, "main");
  EXPECT_EQ(logs.entries()[0].line, "engine_start_hook");
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr) << "launch comes later";
}

TEST_F(AppTest, FirstLaunchWritesTheSevenDefaultsEachFlushedWithTheMarkerLast) {
  launch();
  // Seven pairs of set and flush, 14 operations in all. With the marker last, a launch cut short
  // earlier leaves a store without ONE_TIME_LOAD_KEY.
  const std::vector<StoreOp> expected = {
      set("COIN_STORE_KEY", 1000),  flush(), set("CURRENT_STEP_1_KEY", 1), flush(),
      set("CURRENT_STEP_2_KEY", 1), flush(), set("CURRENT_STEP_3_KEY", 1), flush(),
      set("CURRENT_STEP_4_KEY", 1), flush(), set("CURRENT_STEP_5_KEY", 1), flush(),
      set("ONE_TIME_LOAD_KEY", 1),  flush()};
  EXPECT_EQ(storeOps, expected);
  EXPECT_EQ(ONE_TIME_LOAD, 1);
  EXPECT_EQ(COIN_STORE, 1000);
  for (int* step :
       {&CURRENT_STEP_1, &CURRENT_STEP_2, &CURRENT_STEP_3, &CURRENT_STEP_4, &CURRENT_STEP_5}) {
    EXPECT_EQ(*step, 1);
  }
  EXPECT_EQ(screenClass(), "HelloWorld");
  EXPECT_FALSE(engine::Director::getInstance()->isTransitionRunning());

  // Compares the whole map after reopening, so an extra key fails the test as well as a lost one.
  reopenStore();
  const std::map<std::string, int> onDisk = {{"ONE_TIME_LOAD_KEY", 1},  {"COIN_STORE_KEY", 1000},
                                             {"CURRENT_STEP_1_KEY", 1}, {"CURRENT_STEP_2_KEY", 1},
                                             {"CURRENT_STEP_3_KEY", 1}, {"CURRENT_STEP_4_KEY", 1},
                                             {"CURRENT_STEP_5_KEY", 1}};
  EXPECT_EQ(engine::SettingsStore::getInstance()->values(), onDisk);
}

TEST_F(AppTest, SecondLaunchWritesNothingAndGetsTheStoredValuesBack) {
  // Ten entries make level 7, stored below, one that pack 3 really has.
  writeList(3, std::vector<std::string>(10, "WORD"));
  launch();
  storeNow(COIN_STORE_KEY, 1240);
  storeNow(CURRENT_STEP_3_KEY, 7);
  storeNow(CURRENT_STEP_1_KEY, 3);  // the last of pack 1's three levels
  restartProcess();
  // Drops the 14 operations of the first launch and the 6 of the three storeNow calls, so whatever
  // remains afterwards comes from the second launch.
  storeOps.clear();

  launch();
  EXPECT_TRUE(storeOps.empty()) << ::testing::PrintToString(storeOps);
  EXPECT_EQ(ONE_TIME_LOAD, 1);
  EXPECT_EQ(COIN_STORE, 1240);
  EXPECT_EQ(CURRENT_STEP_3, 7);
  EXPECT_EQ(CURRENT_STEP_1, 3);
  EXPECT_EQ(CURRENT_STEP_5, 1);
  EXPECT_EQ(screenClass(), "HelloWorld");
}

// The absent levels read as 0, which is no level: they become level 1, stored in one flush.
TEST_F(AppTest, MarkerWithoutStoredCoinsGivesZeroCoinsAndLevelOne) {
  storeNow(ONE_TIME_LOAD_KEY, 1);
  // Forgets the marker's own set and flush, which the observer has just recorded.
  storeOps.clear();
  launch();
  const std::vector<StoreOp> expected = {set("CURRENT_STEP_1_KEY", 1), set("CURRENT_STEP_2_KEY", 1),
                                         set("CURRENT_STEP_3_KEY", 1), set("CURRENT_STEP_4_KEY", 1),
                                         set("CURRENT_STEP_5_KEY", 1), flush()};
  EXPECT_EQ(storeOps, expected);
  EXPECT_EQ(COIN_STORE, 0);
  EXPECT_EQ(CURRENT_STEP_1, 1);
  EXPECT_EQ(CURRENT_STEP_4, 1);
}

TEST_F(AppTest, LevelCountsAreTheEntryCountsOfTheFiveLists) {
  // Forty differs from the three entries of the lists left alone, so a count taken from the wrong
  // list would show.
  std::vector<std::string> forty;
  for (int i = 0; i < 40; ++i) forty.push_back("WORD");
  writeList(2, forty);
  writeList(3, {});
  std::remove((assetDir + "/Bird.plist").c_str());
  launch();
  EXPECT_EQ(MAX_1, 3);
  EXPECT_EQ(MAX_2, 40);
  EXPECT_EQ(MAX_3, 0) << "an empty list";
  EXPECT_EQ(MAX_4, 3);
  EXPECT_EQ(MAX_5, 0) << "a missing list";
  bool named = false;
  for (const auto& line : logs.lines()) named |= line.find("Bird.plist") != std::string::npos;
  EXPECT_TRUE(named) << "the engine names the missing file";
}

TEST_F(AppTest, LaunchSetsUpTheDirectorTheViewAndTheMusic) {
  // Values launch must overwrite. Were they left at their defaults, the checks below could pass
  // without launch setting anything.
  engine::GLContextAttrs odd;
  odd.redBits = odd.greenBits = odd.blueBits = odd.alphaBits = 1;
  odd.depthBits = odd.stencilBits = 0;
  engine::View::setGLContextAttrs(odd);
  engine::Director* director = engine::Director::getInstance();
  director->setDisplayStats(true);
  director->setAnimationInterval(0.5f);

  launch();
  engine::GLContextAttrs a = engine::View::getGLContextAttrs();
  EXPECT_EQ(std::vector<int>(
                {a.redBits, a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits}),
            std::vector<int>({8, 8, 8, 8, 24, 8}));
  ASSERT_NE(director->getView(), nullptr);
  EXPECT_EQ(director->getView()->getViewName(), "My Game");
  EXPECT_FALSE(director->isDisplayStats());
  // The float nearest to 1/60, compared exactly.
  EXPECT_EQ(director->getAnimationInterval(), 0.016666668f);
  EXPECT_EQ(director->getVisibleSize(), engine::Size(768, 1024));

  ASSERT_EQ(sound.calls().size(), 1u);
  EXPECT_EQ(sound.calls()[0].op, "music");
  EXPECT_EQ(sound.calls()[0].file, "BG.mp3");
  EXPECT_TRUE(sound.calls()[0].loop);
}

TEST_F(AppTest, ViewMadeByThePlatformIsKeptAndGetsTheDesignResolution) {
  // Set before launch, so the name "phone" afterwards shows that launch did not put its own "My
  // Game" view in its place.
  engine::Director::getInstance()->setView(
      engine::View::createWithFrameSize("phone", engine::Size(1080, 1920)));
  launch(engine::Size(1080, 1920));
  EXPECT_EQ(engine::Director::getInstance()->getView()->getViewName(), "phone");
  // The height stays 1024 and the width follows the frame's shape: 1080 * 1024 / 1920 = 576.
  EXPECT_EQ(engine::Director::getInstance()->getVisibleSize(), engine::Size(576, 1024));
}

TEST_F(AppTest, SoundOffMeansNoMusicAtLaunch) {
  // Must come before launch, which is where the music starts.
  MUSIC = 0;
  launch();
  EXPECT_TRUE(sound.calls().empty());
}

struct BackgroundCase {
  int music;
  std::vector<std::string> onBackground, onForeground;
};

// Also supplies the test name's suffix, so it may print only letters, digits and underscores, as
// in "MUSIC_1".
void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << "MUSIC_" << c.music; }

class AppBackgroundTest : public AppTest, public ::testing::WithParamInterface<BackgroundCase> {};

// Keeps only the operation names, in call order, to compare with a case's lists.
std::vector<std::string> ops(const engine::RecordingSoundEngine& sound) {
  std::vector<std::string> out;
  for (const auto& c : sound.calls()) out.push_back(c.op);
  return out;
}

TEST_P(AppBackgroundTest, BackgroundStopsFramesAndPausesSoundForegroundResumesBoth) {
  MUSIC = GetParam().music;
  launch();
  // Half a second in, the title is still moving, so its position can show both the halt and the
  // resumption.
  platform->wait(0.5);
  engine::Director* director = engine::Director::getInstance();
  ASSERT_EQ(screenClass(), "HelloWorld");
  engine::Node* title = static_cast<HelloWorld*>(screen())->Title_Sprite;  // still falling
  // Removes the music call made at launch, leaving only what going to the background causes.
  sound.clear();

  platform->enterBackground();
  EXPECT_FALSE(director->isAnimating());
  EXPECT_EQ(ops(sound), GetParam().onBackground);
  double time = director->getScheduler()->getTime();
  engine::Vec2 where = title->getPosition();
  unsigned long frames = director->getTotalFrames();
  // Frames are tried both through the platform and by calling the main loop directly; neither may
  // advance time, the frame count or the title.
  platform->stepFrames(30);
  director->mainLoop(1.0f / 60);
  EXPECT_EQ(director->getScheduler()->getTime(), time);
  EXPECT_EQ(director->getTotalFrames(), frames);
  EXPECT_EQ(title->getPosition(), where) << "actions halt";

  sound.clear();
  platform->enterForeground();
  EXPECT_TRUE(director->isAnimating());
  EXPECT_EQ(ops(sound), GetParam().onForeground);
  platform->stepFrames(6);
  // Six frames of 1/60 s add 0.1 s, so the time spent in the background is not caught up. The
  // tolerance absorbs rounding in the summed steps.
  EXPECT_NEAR(director->getScheduler()->getTime(), time + 0.1, 1e-6);
  EXPECT_NE(title->getPosition(), where);
}

// With music off, both lists are empty: neither pausing nor resuming may reach the sound engine.
INSTANTIATE_TEST_SUITE_P(Music, AppBackgroundTest,
                         ::testing::Values(BackgroundCase{1,
                                                          {"pause_music", "pause_effects"},
                                                          {"resume_music", "resume_effects"}},
                                           BackgroundCase{0, {}, {}}),
                         [](const ::testing::TestParamInfo<BackgroundCase>& info) {
                           return ::testing::PrintToString(info.param);
                         });

}  // namespace
