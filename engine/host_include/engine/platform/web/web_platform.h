// WebPlatform: runs the game in a web page: a canvas with a WebGL 1 context, the frame loop on the
// browser's animation frames, mouse and touch as engine touches, keys (Escape is the back key),
// the page being hidden and shown as background and foreground, Web Audio sound and the settings
// store in local storage. It owns the clock and calls the application back. When the page brings
// the asset files the title screen does not need after the first frame (window.picnameLaterFiles,
// host/web/later_files.js), the game's input waits until they are in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/web/web_audio_sound_engine.h"
#include "engine/core/geometry.h"
#include "engine/input/key_code.h"

namespace engine {

enum class TouchPhase;

struct WebOptions {
  // CSS selector of the canvas the game draws into.
  std::string canvas = "#canvas";
  // Where the assets are preloaded in the page's file system.
  std::string assetsDir = "/assets";
  // Local storage item that keeps the settings store; empty = "<name>.<stem of the settings
  // file>" from the application's configuration.
  std::string storeKey;
  // Asked first on every key press (without auto-repeat) the game could get, with whether Ctrl
  // (or the system key) is held; true keeps the press and its release from the game.
  std::function<bool(KeyCode key, bool ctrl)> onKeyDown;
  // Asked first on every touch-down on the game's frame (drawing-buffer pixels, origin top
  // left); true keeps the whole touch from the game (the host's own controls).
  std::function<bool(const Vec2& viewPoint)> onTouchDown;
  // Whether one of the host's own controls is under the point (the pointer shows a hand there,
  // as it does over whatever in the game takes a tap).
  std::function<bool(const Vec2& viewPoint)> hostControlAt;
  // A frame that would show what the canvas already shows is not drawn (the game's logic still
  // runs on every animation frame; the canvas keeps its picture); a new canvas size, a restored
  // context and the page shown again always draw.
  bool skipUnchangedFrames = false;
  // A changed frame redraws only the pixels its changed quads cover (Renderer::setPartialRedraw):
  // the fallback context is then made with a preserved drawing buffer, and it is on only when the
  // context in use (the page's or that one) keeps its buffer.
  bool partialRedraw = false;
};

class WebPlatform {
 public:
  explicit WebPlatform(WebOptions options);
  ~WebPlatform();
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // Sizes the canvas, creates the WebGL context and starts the renderer's shaders, opens the
  // settings store and Web Audio. Returns false (after logging why) when there is no WebGL.
  bool open();
  // The Web Audio engine open() installed (hosts may wrap it to record what the game plays).
  WebAudioSoundEngine& soundEngine() { return sound_; }
  // Launches the registered application, finishes the renderer and starts the frame loop;
  // returns at once, the browser then calls the loop on every animation frame. Call once, after
  // open(). Returns false (after logging why) when the application or the renderer cannot run.
  bool launch();
  // Whether the renderer runs on the context (known once launch() has run).
  bool canDraw() const;

  // True between enterBackground and enterForeground (the page hidden).
  bool isInBackground() const { return background_; }
  // The local storage item of the settings store (known once open() has run).
  const std::string& storeKey() const { return options_.storeKey; }

 private:
  struct Callbacks;
  friend struct Callbacks;
  void frame();
  void fitCanvas();
  void enterBackground();
  void enterForeground();
  bool createContext();
  // CSS pixels relative to the canvas -> drawing-buffer pixels (the view's pixels).
  void toView(double cssX, double cssY, float& x, float& y) const;
  // Whether the host takes a touch-down at these view pixels.
  bool hostTouch(float x, float y);
  // Hands a touch or a key to the game, or holds it while the page's later files are coming.
  void toGame(TouchPhase phase, int id, const Vec2& at);
  void toGame(KeyCode key, bool down);
  void toGameScroll(const Vec2& at, float notches);
  // The canvas's cursor: a hand over what takes a click (asked after each frame).
  void showPointer();
  // The first held input: one log line, and the page is told.
  void hold();
  // The page's later files are in: the sounds waiting for them load, held input goes on.
  void filesArrived();

  WebOptions options_;
  WebAudioSoundEngine sound_;
  struct State;
  std::unique_ptr<State> state_;
  bool background_ = false;
};

}  // namespace engine
