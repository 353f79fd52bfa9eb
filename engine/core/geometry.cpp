// Vector length, rectangle overlap, affine transform algebra and pixel sizes from text.
#include "engine/core/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

// Computes plane geometry: vector length, overlap of axis-aligned rectangles, and affine
// transforms that take x to a*x + c*y + tx and y to b*x + d*y + ty. Combining or inverting
// transforms returns a new one and leaves the operands alone. A size written as text, such as
// 640x480, is parsed here too.
float Vec2::length() const { return std::sqrt(x * x + y * y); }

// Only a strict gap on one axis separates two rectangles, so touching edges count as an
// intersection.
bool Rect::intersectsRect(const Rect& r) const {
  return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
           r.getMaxY() < getMinY());
}

// Disjoint rectangles get a zero extent instead of a negative one: x spans 0 to 10 and 20 to 30
// give minX 20, maxX 10 and width 0.
Rect Rect::intersection(const Rect& r) const {
  float minX = std::max(getMinX(), r.getMinX());
  float minY = std::max(getMinY(), r.getMinY());
  float maxX = std::min(getMaxX(), r.getMaxX());
  float maxY = std::min(getMaxY(), r.getMaxY());
  return Rect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
}

// The result applies o first and this transform second. If this scales by 2 and o moves by 5, tx
// is 10; the other way round it would be 5.
AffineTransform AffineTransform::concat(const AffineTransform& o) const {
  AffineTransform r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  return r;
}

AffineTransform AffineTransform::inverse() const {
  float det = a * d - b * c;
  // A degenerate transform (e.g. scale 0) has no inverse; identity keeps callers finite.
  if (det == 0.0f || !std::isfinite(det)) return identity();
  float inv = 1.0f / det;
  AffineTransform r;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  r.tx = (c * ty - d * tx) * inv;
  r.ty = (b * tx - a * ty) * inv;
  return r;
}

// Rotation or skew can make any corner the extreme one, so all four are mapped; the result is
// their bounding box, which can be larger than the mapped shape.
Rect AffineTransform::applyToRect(const Rect& r) const {
  Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
               apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Vec2& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool parsePixelSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  // The fourth conversion exists to catch trailing text: "640x480" converts three items,
  // "640x480px" four and is refused. On failure width and height keep their values.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3) return false;
  if ((x != 'x' && x != 'X') || w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace engine
