// SoundToggle: the speaker icon (a small image drawn as one untinted quad, as sprites are, so
// the first frame needs no shader variant of its own), its hit test, the M key rule and the
// switch itself.
#include "host/native/sound_toggle.h"

#include <vector>

#include "engine/audio/muting_sound_engine.h"
#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/render/renderer.h"
#include "game/app/keyboard_play.h"

namespace host {

namespace {
constexpr float kDesignWidth = 768;
constexpr float kSize = 44;    // the icon's square, design units
constexpr float kMargin = 10;  // from the frame's right and bottom edges
constexpr float kReach = 8;    // extra room around the square that still counts as a hit
}  // namespace

SoundToggle::SoundToggle(engine::MutingSoundEngine* sound, std::function<void(bool muted)> save)
    : sound_(sound), save_(std::move(save)) {}

void SoundToggle::install() {
  engine::Director::getInstance()->setOverlay([this](engine::Renderer* r) { draw(r); });
}

engine::Rect SoundToggle::iconRect() {
  return engine::Rect(kDesignWidth - kMargin - kSize, kMargin, kSize, kSize);
}

bool SoundToggle::isMuted() const { return sound_->isMuted(); }

void SoundToggle::toggle() {
  sound_->setMuted(!sound_->isMuted());
  engine::log("host: sound %s", sound_->isMuted() ? "off" : "on");
  if (save_) save_(sound_->isMuted());
}

bool SoundToggle::touchDown(const engine::Vec2& viewPoint) {
  engine::Director* director = engine::Director::getInstance();
  engine::View* view = director->getView();
  if (view == nullptr || !view->isInViewport(viewPoint)) return false;
  engine::Vec2 p = director->convertToGL(viewPoint);
  engine::Rect r = iconRect();
  engine::Rect reach(r.getMinX() - kReach, r.getMinY() - kReach, r.size.width + 2 * kReach,
                     r.size.height + 2 * kReach);
  if (!reach.containsPoint(p)) return false;
  toggle();
  return true;
}

bool SoundToggle::keyDown(engine::KeyCode key, bool ctrl) {
  if (key != engine::KeyCode::KEY_M) return false;
  // On a play screen in play input M is a letter of the answer (MONKEY, LEMON).
  if (!ctrl && game::isTypingLetters()) return false;
  toggle();
  return true;
}

namespace {

// The icon's pixels: an 11 x 11 grid of 4 x 4 pixel cells, the speaker in white over a
// translucent dark square (straight alpha; a cell's coverage of a pixel sampled 4 x 4 times).
std::vector<uint8_t> iconPixels(bool muted) {
  constexpr int kPixelsPerCell = 4, kSide = 11 * kPixelsPerCell, kSamples = 4;
  struct Cell {
    float x, y, w, h;  // grid units, y up from the bottom
  };
  // The speaker: a box and a cone widening to the right, then a cross or two sound waves.
  std::vector<Cell> ink = {
      {1.5f, 4, 2, 3}, {3.5f, 3, 1, 5}, {4.5f, 2, 1, 7}, {5.5f, 1.5f, 0.8f, 8}};
  if (muted) {
    for (int i = 0; i < 4; ++i) {
      ink.push_back({7 + i * 0.8f, 3.2f + i * 1.2f, 0.9f, 0.9f});
      ink.push_back({7 + i * 0.8f, 6.8f - i * 1.2f, 0.9f, 0.9f});
    }
  } else {
    ink.push_back({7.2f, 4, 0.8f, 3});
    ink.push_back({8.8f, 2.5f, 0.8f, 6});
  }
  const float backA = 150 / 255.0f, inkA = 235 / 255.0f;
  const float back[3] = {19, 13, 64};
  std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4);
  for (int py = 0; py < kSide; ++py) {
    for (int px = 0; px < kSide; ++px) {
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const float gx = (px + (sx + 0.5f) / kSamples) / kPixelsPerCell;
          const float gy = 11 - (py + (sy + 0.5f) / kSamples) / kPixelsPerCell;  // rows run down
          for (const Cell& c : ink) {
            if (gx >= c.x && gx < c.x + c.w && gy >= c.y && gy < c.y + c.h) {
              ++covered;
              break;
            }
          }
        }
      }
      // The covered share of white ink over the backdrop.
      const float a = inkA * covered / (kSamples * kSamples);
      const float outA = a + backA * (1 - a);
      uint8_t* out = &rgba[(static_cast<size_t>(py) * kSide + px) * 4];
      for (int ch = 0; ch < 3; ++ch)
        out[ch] = static_cast<uint8_t>((255 * a + back[ch] * backA * (1 - a)) / outA + 0.5f);
      out[3] = static_cast<uint8_t>(outA * 255 + 0.5f);
    }
  }
  return rgba;
}

}  // namespace

void SoundToggle::draw(engine::Renderer* renderer) const {
  const bool muted = sound_->isMuted();
  engine::Texture* icon = renderer->ownTexture(muted ? "<speaker muted>" : "<speaker>", 44, 44,
                                               [muted] { return iconPixels(muted); });
  if (icon == nullptr) return;
  const engine::Rect r = iconRect();
  auto corner = [](float x, float y, float u, float v) {
    return engine::QuadVertex{x, y, u, v, 255, 255, 255, 255};
  };
  engine::Quad q;
  q.bl = corner(r.getMinX(), r.getMinY(), 0, 1);
  q.br = corner(r.getMaxX(), r.getMinY(), 1, 1);
  q.tl = corner(r.getMinX(), r.getMaxY(), 0, 0);
  q.tr = corner(r.getMaxX(), r.getMaxY(), 1, 0);
  renderer->drawQuad(icon, q);
}

}  // namespace host
