// SoundToggle: the desktop window's and the page's sound switch. A small speaker drawn over the
// bottom right corner of the game's frame (the host asks it first about every touch-down), M on
// the keyboard (Ctrl+M while a play screen takes letters, where M is a letter) and the muting
// wrapper in front of the sound device. The host keeps the choice in a small file of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/input/key_code.h"

namespace engine {
class MutingSoundEngine;
class Renderer;
}  // namespace engine

namespace host {

class SoundToggle {
 public:
  // save: called with the new choice after every toggle.
  SoundToggle(engine::MutingSoundEngine* sound, std::function<void(bool muted)> save);

  // Draws the icon over every frame from now on (the director's overlay).
  void install();
  // A touch-down at a view point (pixels, origin top left): true when it hit the icon, which
  // toggles the sound; the game must not see that touch.
  bool touchDown(const engine::Vec2& viewPoint);
  // Whether a touch-down at the view point would hit the icon (the pointer shows a hand there).
  bool isOver(const engine::Vec2& viewPoint) const;
  // A key press: true when it was the sound toggle's (M or Ctrl+M, as above).
  bool keyDown(engine::KeyCode key, bool ctrl);
  void toggle();
  bool isMuted() const;

  // The icon's square in design units: the frame's bottom right corner, or in the tall layout
  // the right end of the host's row across the top.
  static engine::Rect iconRect();
  // The icon's square with the room around it that still takes a tap (design units).
  static engine::Rect hitRect();
  // One untinted quad of the icon's image (the renderer's own texture): a single draw call.
  void draw(engine::Renderer* renderer) const;

  static constexpr int kIconSizeCount = 3;

 private:
  struct Icon {
    bool tried = false;
    std::vector<uint8_t> rgba;  // empty: not usable
  };
  // The icon's image at one of its sizes, read on first use; nullptr when it is not usable.
  const std::vector<uint8_t>* iconPixels(bool muted, int sizeIndex) const;

  engine::MutingSoundEngine* sound_;
  std::function<void(bool)> save_;
  mutable Icon icons_[2][kIconSizeCount];  // [muted][size]
};

}  // namespace host
