// Sprite: a textured quad from an image file, sized to the image. A missing or undecodable file
// logs one line naming it and gives a sprite of size 0 that still exists.
#pragma once

#include <string>

#include "engine/scene/node.h"

namespace engine {

class Texture;

class Sprite : public Node {
 public:
  // A sprite of the image's size, anchored at its centre; a missing image gives a sprite of
  // size 0 (the texture cache logs it). Autoreleased.
  static Sprite* create(const std::string& filename);
  // A sprite of the given size drawn in its colour (no image), e.g. for solid panels.
  static Sprite* createSolid(const Size& size);
  const char* getClassName() const override { return "Sprite"; }

  // The image's asset name ("" for a solid sprite) and its texture (nullptr when none).
  const std::string& getFileName() const { return fileName_; }
  Texture* getTexture() const { return texture_.get(); }
  // Shows another image; the content size becomes its size (0 when it cannot be loaded).
  void setTexture(const std::string& filename);
  // Blend factors (blend_factor.h; default kBlendSrcAlpha, kBlendOneMinusSrcAlpha).
  void setBlendFunc(unsigned src, unsigned dst) {
    blendSrc_ = src;
    blendDst_ = dst;
  }

  void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

 protected:
  // Made only through createWithInit.
  template <class T, class... Args>
  friend T* createWithInit(Args&&... args);
  Sprite();
  ~Sprite() override;
  bool initWithFile(const std::string& filename);

 private:
  std::string fileName_;
  RefPtr<Texture> texture_;
  unsigned blendSrc_, blendDst_;
};

}  // namespace engine
