// Preview geometry: shaped text as placed glyph outlines, in single-precision pixels of the
// requested font size, y growing downward (outlines are mirrored before they get here).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TextTools {

struct Point {
  float x = 0;
  float y = 0;

  constexpr Point() = default;
  constexpr Point(float px, float py) : x(px), y(py) {}

  static constexpr Point zero() { return {0, 0}; }
  // The largest finite float in both coordinates.
  static constexpr Point max() { return {3.40282347e38f, 3.40282347e38f}; }
  // The smallest positive normal float, not the most negative one: bounds accumulated from
  // Box::invalid() therefore always reach x = 0 and y = 0 on their right and bottom side.
  static constexpr Point min() { return {1.17549435e-38f, 1.17549435e-38f}; }

  // Appends "x y", each with six decimals.
  void toSVG(std::string& out) const;

  friend constexpr bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
};

struct Box {
  Point min;  // upper-left
  Point max;  // lower-right

  constexpr Box() = default;
  // Takes two corners in any order.
  Box(Point a, Point b);

  // The start value for accumulating bounds; stored as it is, not ordered.
  static Box invalid();

  // True when min.x, max.x and max.y all truncate to 0; min.y is not looked at.
  [[nodiscard]] bool isZero() const;
  [[nodiscard]] float width() const { return max.x - min.x; }
  [[nodiscard]] float height() const { return max.y - min.y; }

  friend constexpr bool operator==(const Box& a, const Box& b) { return a.min == b.min && a.max == b.max; }
};

class Path {
 public:
  enum class Element : std::uint32_t { MoveTo = 0, LineTo = 1, ConicTo = 2, CubicTo = 3 };

  Path() = default;
  Path(Path&&) noexcept = default;
  Path& operator=(Path&&) noexcept = default;
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  void moveTo(Point p);
  void lineTo(Point p);
  void conicTo(Point control, Point end);
  void cubicTo(Point control1, Point control2, Point end);

  // Appends one `<path fill="currentColor" d="..."/>` line.
  void toSVG(std::string& out) const;

  std::vector<Element> elements;
  std::vector<Point> points;  // 1, 1, 2 or 3 per element, in element order
};

// One glyph placed at `origin`; its bounds and path are already shifted by the origin.
class Glyph {
 public:
  Glyph(Point origin, Box bounds) : origin_(origin), bounds_(bounds) {}
  Glyph(Glyph&&) noexcept = default;
  Glyph& operator=(Glyph&&) noexcept = default;
  Glyph(const Glyph&) = delete;
  Glyph& operator=(const Glyph&) = delete;

  // Points relative to the origin.
  void moveTo(Point p);
  void lineTo(Point p);
  void conicTo(Point control, Point end);
  void cubicTo(Point control1, Point control2, Point end);

  [[nodiscard]] Point origin() const { return origin_; }
  [[nodiscard]] const Box& bounds() const { return bounds_; }
  [[nodiscard]] const Path& path() const { return path_; }

 private:
  [[nodiscard]] Point placed(Point p) const { return {p.x + origin_.x, p.y + origin_.y}; }

  Point origin_;
  Box bounds_;
  Path path_;
};

// Shaped text: the glyphs in visual order and the bounds of all of them.
class RenderedData {
 public:
  RenderedData() : bounds_(Box::invalid()) {}

  void add(Glyph glyph);
  [[nodiscard]] const Box& bounds() const { return bounds_; }
  [[nodiscard]] const std::vector<Glyph>& glyphs() const { return glyphs_; }

  // Appends the whole SVG document, `scale` times the size of the text; `headroom` is the space in
  // finished pixels kept above the text when its ascent leaves room for it.
  void toScaledSVG(std::string& out, float scale, float headroom) const;

 private:
  Box bounds_;
  std::vector<Glyph> glyphs_;
};

}  // namespace TextTools
