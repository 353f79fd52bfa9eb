// SoundToggle: the speaker icon (the pipeline's art at the pixel size nearest above the one on
// screen, drawn as one untinted quad, as sprites are, so the first frame needs no shader variant
// of its own), its hit test, the M key rule and the switch itself.
#include "host/native/sound_toggle.h"

#include <vector>

#include "engine/audio/muting_sound_engine.h"
#include "engine/core/color.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/string_format.h"
#include "engine/director/director.h"
#include "engine/director/view.h"
#include "engine/render/gl/png_writer.h"
#include "engine/render/renderer.h"
#include "game/app/keyboard_play.h"

namespace host {

namespace {
constexpr float kDesignWidth = 768;
constexpr float kSize = 44;    // the icon's square, design units
constexpr float kMargin = 10;  // from the frame's right and bottom edges
constexpr float kReach = 8;    // extra room around the square that still counts as a hit
// In the tall layout the icon sits at the right end of the host's row across the top, large
// enough that its hit box (with the reach) takes a finger on a narrow phone: 96 units.
constexpr float kTallSize = 80;
}  // namespace

SoundToggle::SoundToggle(engine::MutingSoundEngine* sound, std::function<void(bool muted)> save)
    : sound_(sound), save_(std::move(save)) {}

void SoundToggle::install() {
  engine::Director::getInstance()->setOverlay([this](engine::Renderer* r) { draw(r); });
}

engine::Rect SoundToggle::iconRect() {
  const engine::View* view = engine::Director::getInstance()->getView();
  if (view != nullptr && view->isTall()) {
    const engine::Size visible = view->getVisibleSize();
    const engine::EdgeInsets insets = view->getLayoutInsets();
    const float row = engine::View::getTallHostRow();
    // The row lies just below the device's own top inset (the notch).
    const float rowTop = visible.height - (insets.top - row);
    return engine::Rect(visible.width - insets.right - kMargin - kTallSize,
                        rowTop - (row + kTallSize) / 2, kTallSize, kTallSize);
  }
  return engine::Rect(kDesignWidth - kMargin - kSize, kMargin, kSize, kSize);
}

engine::Rect SoundToggle::hitRect() {
  const engine::Rect r = iconRect();
  return engine::Rect(r.getMinX() - kReach, r.getMinY() - kReach, r.size.width + 2 * kReach,
                      r.size.height + 2 * kReach);
}

bool SoundToggle::isMuted() const { return sound_->isMuted(); }

void SoundToggle::toggle() {
  sound_->setMuted(!sound_->isMuted());
  engine::log("host: sound %s", sound_->isMuted() ? "off" : "on");
  if (save_) save_(sound_->isMuted());
}

bool SoundToggle::isOver(const engine::Vec2& viewPoint) const {
  engine::Director* director = engine::Director::getInstance();
  engine::View* view = director->getView();
  if (view == nullptr || !view->isInViewport(viewPoint)) return false;
  engine::Vec2 p = director->convertToGL(viewPoint);
  return hitRect().containsPoint(p);
}

bool SoundToggle::touchDown(const engine::Vec2& viewPoint) {
  if (!isOver(viewPoint)) return false;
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
// The pixel sizes the asset pipeline renders the icon at (tools/assets/lib/art.py), smallest first.
constexpr int kIconSizes[SoundToggle::kIconSizeCount] = {48, 96, 144};
}  // namespace

const std::vector<uint8_t>* SoundToggle::iconPixels(bool muted, int sizeIndex) const {
  Icon& icon = icons_[muted ? 1 : 0][sizeIndex];
  if (!icon.tried) {
    icon.tried = true;
    const std::string name =
        engine::stringFormat("Speaker_%s_%d.png", muted ? "Off" : "On", kIconSizes[sizeIndex]);
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(name);
    int w = 0, h = 0;
    if (!engine::readPngFile(path, w, h, icon.rgba) || w != kIconSizes[sizeIndex] ||
        h != kIconSizes[sizeIndex]) {
      engine::logWarning("host: speaker icon %s not usable; another size stands in", name.c_str());
      icon.rgba.clear();
    }
  }
  return icon.rgba.empty() ? nullptr : &icon.rgba;
}

void SoundToggle::draw(engine::Renderer* renderer) const {
  const bool muted = sound_->isMuted();
  // The smallest image at least as large as the icon on screen; a missing one gives way to the
  // next size, then to the smaller ones.
  engine::View* view = engine::Director::getInstance()->getView();
  const engine::Rect r = iconRect();
  const float pixels = r.size.width * (view != nullptr ? view->getScaleX() : 1.0f);
  int want = 0;
  while (want + 1 < kIconSizeCount && kIconSizes[want] < pixels) ++want;
  int chosen = -1;
  for (int step = 0; step < kIconSizeCount && chosen < 0; ++step) {
    const int i = want + step < kIconSizeCount ? want + step : kIconSizeCount - 1 - step;
    if (iconPixels(muted, i) != nullptr) chosen = i;
  }
  if (chosen < 0) return;
  const int side = kIconSizes[chosen];
  const std::string key = engine::stringFormat("<speaker %s %d>", muted ? "off" : "on", side);
  engine::Texture* icon =
      renderer->ownTexture(key, side, side, [&] { return *iconPixels(muted, chosen); });
  if (icon == nullptr) return;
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
