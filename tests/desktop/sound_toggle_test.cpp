// The host's sound switch: the muting wrapper in front of the device (the music paused or held
// back, effects dropped, the music brought back as the game left it) and the toggle's keys.
#include "host/native/sound_toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/muting_sound_engine.h"
#include "engine/audio/sound_engine.h"

namespace {

// Flattens the recorded calls, in order, to "op file", or to the op alone when a call has no file.
// Other arguments, such as the loop flag, are left out, so a test that cares about them must read
// device.calls() itself.
std::vector<std::string> ops(const engine::RecordingSoundEngine& device) {
  std::vector<std::string> out;
  for (const auto& c : device.calls()) out.push_back(c.op + (c.file.empty() ? "" : " " + c.file));
  return out;
}

TEST(MutingSoundEngineTest, MutedNothingReachesTheDeviceAndUnmutingBringsTheMusicBack) {
  engine::RecordingSoundEngine device;
  engine::MutingSoundEngine mute(&device);
  mute.playBackgroundMusic("BG.mp3", true);
  EXPECT_NE(mute.playEffect("Click_1.mp3", false, 1, 0, 1), 0u);
  mute.setMuted(true);
  // A dropped effect returns 0, where a played one returned a nonzero id above. It must also leave
  // no entry in the device's list.
  EXPECT_EQ(mute.playEffect("Click_2.mp3", false, 1, 0, 1), 0u);
  mute.setMuted(false);
  // Muting accounts for pause_music and stop_effects, in that order. Unmuting adds resume_music
  // rather than a second "music BG.mp3", so the track goes on instead of starting over.
  EXPECT_EQ(ops(device), (std::vector<std::string>{"music BG.mp3", "effect Click_1.mp3",
                                                   "pause_music", "stop_effects", "resume_music"}));
}

TEST(MutingSoundEngineTest, LaunchedMutedTheMusicStartsOnUnmute) {
  engine::RecordingSoundEngine device;
  engine::MutingSoundEngine mute(&device, true);
  mute.playBackgroundMusic("BG.mp3", true);
  EXPECT_TRUE(device.calls().empty());
  // The request made while muted is held back, and unmuting issues it as a first play, with its
  // loop flag intact.
  mute.setMuted(false);
  ASSERT_EQ(ops(device), std::vector<std::string>{"music BG.mp3"});
  EXPECT_TRUE(device.calls()[0].loop);
}

TEST(MutingSoundEngineTest, TheGamesOwnPauseWinsOverUnmuting) {
  engine::RecordingSoundEngine device;
  engine::MutingSoundEngine mute(&device, true);
  mute.playBackgroundMusic("BG.mp3", true);
  mute.pauseBackgroundMusic();  // the game went to the background while muted
  mute.setMuted(false);
  EXPECT_TRUE(device.calls().empty()) << "still in the background: nothing sounds";
  mute.resumeBackgroundMusic();
  // The device has never been given this track, so the game's resume reaches it as a play and not
  // as resume_music.
  EXPECT_EQ(ops(device), std::vector<std::string>{"music BG.mp3"});
  mute.pauseBackgroundMusic();
  mute.setMuted(true);
  mute.setMuted(false);
  mute.resumeBackgroundMusic();
  // The music was already paused by the game, so muting adds only stop_effects and unmuting adds
  // nothing. The resume_music comes from the game's own resume.
  EXPECT_EQ(ops(device), (std::vector<std::string>{"music BG.mp3", "pause_music", "stop_effects",
                                                   "resume_music"}));
  mute.stopBackgroundMusic();
  mute.setMuted(true);
  mute.setMuted(false);
  EXPECT_EQ(ops(device).back(), "stop_effects") << "stopped music stays stopped";
}

TEST(SoundToggleTest, MAndCtrlMToggleAndTheChoiceIsSaved) {
  engine::RecordingSoundEngine device;
  engine::MutingSoundEngine mute(&device);
  std::vector<bool> saved;
  // The callback receives the new state, once per handled key: true after the first M, false after
  // the second. KEY_N is not consumed and saves nothing.
  host::SoundToggle toggle(&mute, [&](bool muted) { saved.push_back(muted); });
  EXPECT_FALSE(toggle.keyDown(engine::KeyCode::KEY_N, false));
  EXPECT_TRUE(toggle.keyDown(engine::KeyCode::KEY_M, false));  // no play screen takes letters
  EXPECT_TRUE(mute.isMuted());
  EXPECT_TRUE(toggle.keyDown(engine::KeyCode::KEY_M, true));
  EXPECT_FALSE(mute.isMuted());
  EXPECT_EQ(saved, (std::vector<bool>{true, false}));
  // Without a view there is no frame to touch.
  EXPECT_FALSE(toggle.touchDown(engine::Vec2(10, 10)));
}

}  // namespace
