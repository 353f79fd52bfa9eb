// picname in the browser: creates the game's application object, opens the web platform (canvas,
// WebGL, local storage, Web Audio), puts the page's state recorder in front of the sound engine,
// hands the screens' announcements to the page's live region and launches; the browser then runs
// the frame loop. Exports picname_state() for the page.
#include <emscripten.h>

#include <string>

#include "engine/audio/muting_sound_engine.h"
#include "engine/core/announce.h"
#include "engine/core/log.h"
#include "engine/director/application.h"
#include "engine/director/view.h"
#include "engine/platform/web/web_platform.h"
#include "game/app/host_feedback.h"
#include "game/app/keyboard_play.h"
#include "game/app/say_words.h"
#include "host/native/native_host.h"
#include "host/native/sound_toggle.h"
#include "host/web/web_state.h"

namespace {

web::WebState* gState = nullptr;
std::string gDump;

// The page shows the reason when the game cannot start.
// clang-format off
EM_JS(void, picname_signal_failure, (const char* why), {
  if (typeof Module.onPicnameFailure === 'function') Module.onPicnameFailure(UTF8ToString(why));
});
// clang-format on

// The sound choice, kept in local storage apart from the game's store: "1" muted, "0" not.
// clang-format off
EM_JS(int, picname_sound_muted, (), {
  try { return localStorage.getItem('picname.sound') === '1' ? 1 : 0; } catch (e) { return 0; }
});
EM_JS(void, picname_keep_sound_choice, (int muted), {
  try { localStorage.setItem('picname.sound', muted ? '1' : '0'); } catch (e) {}
});
// "Say the words", kept beside it under a key of its own: "0" off; anything else (never chosen)
// on.
EM_JS(int, picname_words_chosen_off, (), {
  try { return localStorage.getItem('picname.words') === '0' ? 1 : 0; } catch (e) { return 0; }
});
EM_JS(void, picname_keep_words_choice, (int on), {
  try { localStorage.setItem('picname.words', on ? '1' : '0'); } catch (e) {}
});
// clang-format on

// True when the page's address asks for the log: ?verbose (alone or among other parameters).
// clang-format off
EM_JS(int, picname_verbose_requested, (), {
  try { return new URLSearchParams(window.location.search).has('verbose') ? 1 : 0; }
  catch (e) { return 0; }
});
// clang-format on

// The screens' announcements go to the page's live region (index.html), which screen readers
// speak.
// clang-format off
EM_JS(void, picname_announce, (const char* text), {
  if (typeof Module.onPicnameAnnounce === 'function') Module.onPicnameAnnounce(UTF8ToString(text));
});
// clang-format on

class PageAnnouncer : public engine::AnnounceSink {
 public:
  void announce(const std::string& text) override { picname_announce(text.c_str()); }
};

}  // namespace

// "Say the words" from the page's menu: 1 on, 0 off; kept at once. Returns the switch as it is
// now (any other value only asks).
extern "C" EMSCRIPTEN_KEEPALIVE int picname_say_words(int on) {
  if (on == 0 || on == 1) {
    game::setSayTheWords(on == 1);
    picname_keep_words_choice(on);
    engine::log("host: say the words %s", on == 1 ? "on" : "off");
  }
  return game::isSayTheWords() ? 1 : 0;
}

// The state dump as one line of JSON (valid until the next call). The page wraps it as
// Module.picnameState().
extern "C" EMSCRIPTEN_KEEPALIVE const char* picname_state() {
  gDump = gState != nullptr ? sim::dumpLine(gState->dump()) : std::string("null");
  return gDump.c_str();
}

int main() {
  // Both live as long as the page: the browser calls the loop after main returns.
  static web::WebState state;
  // The sound switch in front of Web Audio; the page's recorder stays in front of it, so the
  // dump shows what the game asked for, muted or not.
  static engine::MutingSoundEngine mute(nullptr, picname_sound_muted() != 0);
  static host::SoundToggle sound(&mute, [](bool muted) { picname_keep_sound_choice(muted); });
  static engine::WebOptions options;
  options.onTouchDown = [](const engine::Vec2& p) { return sound.touchDown(p); };
  options.hostControlAt = [](const engine::Vec2& p) { return sound.isOver(p); };
  options.onKeyDown = [](engine::KeyCode key, bool ctrl) { return sound.keyDown(key, ctrl); };
  // An untouched screen costs next to nothing: frames that would show the same are not drawn.
  options.skipUnchangedFrames = true;
  // A software GL (a phone page's tests, a GPU-less browser) spends most of a frame filling
  // pixels: a changed frame redraws only what changed, over the preserved drawing buffer.
  options.partialRedraw = true;
  static engine::WebPlatform platform(options);
  // The page's host activity: a rewarded video is granted; the title's back key leaves the page
  // as it is (a page does not close itself).
  static host::NativeHost nativeHost(host::NativeHost::Options{});
  // The whole 768 x 1024 frame at the largest size the page allows; a portrait phone's page
  // narrower than 3:4 is filled by the tall layout instead, with a row at the top for the page's
  // menu button and the speaker.
  engine::View::setLetterbox(true, host::kBarColor);
  engine::View::setTallLayout(true, host::kTallHostRow);
  game::setKeyboardPlay(true);
  game::setHostFeedback(true);
  // The words are said (their voices arrive after the other files; see later_files.js).
  game::setVoiceHost(true);
  game::setSayTheWords(picname_words_chosen_off() == 0);
  static PageAnnouncer announcer;
  engine::setAnnounceSink(&announcer);
  // The console is the player's too: the game's debug lines appear there only when asked for.
  state.setConsoleEcho(picname_verbose_requested() != 0);
  engine::setLogSink(&state);
  engine_start_hook();
  if (!platform.open()) {
    picname_signal_failure("This browser cannot show the game: it has no usable WebGL.");
    return 1;
  }
  mute.setOutput(&platform.soundEngine());
  state.install(&mute, platform.storeKey());
  sound.install();
  gState = &state;
  if (!platform.launch()) {
    picname_signal_failure(platform.canDraw()
                               ? "The game could not start."
                               : "This browser cannot show the game: it has no usable WebGL.");
    return 1;
  }
  return 0;
}
