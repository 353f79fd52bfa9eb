// SoundToggle: the speaker icon (plain rectangles, drawn in one batch), its hit test, the M key
// rule and the switch itself.
#include "host/native/sound_toggle.h"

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

void SoundToggle::draw(engine::Renderer* renderer) const {
  const engine::Rect r = iconRect();
  const float x = r.getMinX(), y = r.getMinY(), u = kSize / 11;  // an 11 x 11 grid
  auto cell = [&](float cx, float cy, float w, float h, const engine::Color4B& c) {
    renderer->drawRect(engine::Rect(x + cx * u, y + cy * u, w * u, h * u), c);
  };
  const engine::Color4B backdrop(19, 13, 64, 150);
  const engine::Color4B ink(255, 255, 255, 235);
  cell(0, 0, 11, 11, backdrop);
  // The speaker: a box and a cone widening to the right.
  cell(1.5f, 4, 2, 3, ink);
  cell(3.5f, 3, 1, 5, ink);
  cell(4.5f, 2, 1, 7, ink);
  cell(5.5f, 1.5f, 0.8f, 8, ink);
  if (sound_->isMuted()) {
    // A cross of small squares.
    for (int i = 0; i < 4; ++i) {
      cell(7 + i * 0.8f, 3.2f + i * 1.2f, 0.9f, 0.9f, ink);
      cell(7 + i * 0.8f, 6.8f - i * 1.2f, 0.9f, 0.9f, ink);
    }
  } else {
    // Two sound waves.
    cell(7.2f, 4, 0.8f, 3, ink);
    cell(8.8f, 2.5f, 0.8f, 6, ink);
  }
}

}  // namespace host
