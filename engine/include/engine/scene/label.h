// Label: one line (or several, split at '\n') of TrueType text. Its content size is measured
// from the font; it draws from a glyph atlas, with an optional drop shadow.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/scene/node.h"

namespace engine {

class Font;

class Label : public Node {
 public:
  // A missing font file logs one line and gives a label of size 0 that still exists.
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
  const char* getClassName() const override { return "Label"; }

  // New text; the content size is measured again.
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  // The font's asset name and its size in design units, as created.
  const std::string& getFontFile() const { return fontFile_; }
  float getFontSize() const { return fontSize_; }

  // Text colour is the node colour (default white).
  void setTextColor(const Color4B& c);
  // Drop shadow: colour, offset in the label's units (e.g. (2,-2)), blur radius (0 = sharp).
  void enableShadow(const Color4B& color, const Size& offset, int blurRadius);
  // No shadow (the default).
  void disableShadow() { shadowEnabled_ = false; }
  // The shadow as enableShadow set it.
  bool isShadowEnabled() const { return shadowEnabled_; }
  const Color4B& getShadowColor() const { return shadowColor_; }
  const Size& getShadowOffset() const { return shadowOffset_; }
  int getShadowBlurRadius() const { return shadowBlur_; }

  void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

 protected:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  Label();
  bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
  void updateContentSize();

 private:
  std::string text_;
  std::string fontFile_;
  float fontSize_ = 0;
  Font* font_ = nullptr;  // owned by the font cache
  bool shadowEnabled_ = false;
  Color4B shadowColor_ = Color4B::BLACK;
  Size shadowOffset_;
  int shadowBlur_ = 0;
};

}  // namespace engine
