// Points, sizes, rectangles and 2D affine transforms in floats.
#pragma once

#include <string>

namespace engine {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  Vec2() = default;
  Vec2(float x_, float y_) : x(x_), y(y_) {}
  Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Vec2& o) const { return !(*this == o); }
  // Distance from the origin.
  float length() const;
  // Distance to o.
  float distance(const Vec2& o) const { return (*this - o).length(); }
};

struct Size {
  float width = 0.0f;
  float height = 0.0f;
  Size() = default;
  Size(float w, float h) : width(w), height(h) {}
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Rect {
  Vec2 origin;
  Size size;
  Rect() = default;
  Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  // The left, right, bottom and top edges and the centre, in the rectangle's units (origin is
  // the bottom left corner).
  float getMinX() const { return origin.x; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMaxY() const { return origin.y + size.height; }
  float getMidX() const { return origin.x + size.width * 0.5f; }
  float getMidY() const { return origin.y + size.height * 0.5f; }
  // True when the point lies inside or on an edge.
  bool containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // True when the two share any point (touching edges count).
  bool intersectsRect(const Rect& r) const;
  // The overlap of two rectangles (size 0 when they do not overlap).
  Rect intersection(const Rect& r) const;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  // The transform that changes nothing.
  static AffineTransform identity() { return {}; }
  // The transformed point.
  Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this applied after other: result(p) = this(other(p)).
  AffineTransform concat(const AffineTransform& other) const;
  // The transform that undoes this one (identity when this one cannot be undone).
  AffineTransform inverse() const;
  // Axis-aligned bounds of a rectangle under this transform.
  Rect applyToRect(const Rect& r) const;
};

// Parses a size in whole pixels, "WxH" or "WXH" (e.g. "1080x1920"), each side 1 to 16384; false
// for anything else, and then width and height are left alone. Hosts read window and screen
// sizes from their command lines with it.
bool parsePixelSize(const std::string& text, int& width, int& height);

}  // namespace engine
