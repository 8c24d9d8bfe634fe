#include "text_tools/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "text_tools/decimal.h"

namespace TextTools {
namespace {

// Whether the value truncated toward zero is 0, without converting it to an integer: the start
// value of bounds holds the largest float, which no integer type can take. NaN is not 0.
bool truncatesToZero(float value) { return std::fabs(value) < 1.0f; }

Point componentMin(Point a, Point b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Point componentMax(Point a, Point b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

}  // namespace

void Point::toSVG(std::string& out) const {
  appendDecimal(out, x);
  out += ' ';
  appendDecimal(out, y);
}

Box::Box(Point a, Point b) : min(componentMin(a, b)), max(componentMax(a, b)) {}

Box Box::invalid() {
  Box box;
  box.min = Point::max();
  box.max = Point::min();
  return box;
}

bool Box::isZero() const {
  return truncatesToZero(min.x) && truncatesToZero(max.x) && truncatesToZero(max.y);
}

void Path::moveTo(Point p) {
  elements.push_back(Element::MoveTo);
  points.push_back(p);
}

void Path::lineTo(Point p) {
  elements.push_back(Element::LineTo);
  points.push_back(p);
}

void Path::conicTo(Point control, Point end) {
  elements.push_back(Element::ConicTo);
  points.push_back(control);
  points.push_back(end);
}

void Path::cubicTo(Point control1, Point control2, Point end) {
  elements.push_back(Element::CubicTo);
  points.push_back(control1);
  points.push_back(control2);
  points.push_back(end);
}

void Path::toSVG(std::string& out) const {
  out += "  <path fill=\"currentColor\" d=\"";
  std::size_t next = 0;
  // Points are taken only while there are enough of them, so a list that was tampered with
  // cannot make the writer read past its end.
  const auto take = [&](std::size_t count) { return next + count <= points.size(); };
  for (const Element element : elements) {
    switch (element) {
      case Element::MoveTo:
      case Element::LineTo:
        if (!take(1)) break;
        out += element == Element::MoveTo ? 'M' : 'L';
        points[next++].toSVG(out);
        break;
      case Element::ConicTo:
        if (!take(2)) break;
        out += 'Q';
        points[next++].toSVG(out);
        out += ' ';
        points[next++].toSVG(out);
        break;
      case Element::CubicTo:
        if (!take(3)) break;
        out += 'C';
        points[next++].toSVG(out);
        out += ' ';
        points[next++].toSVG(out);
        out += ' ';
        points[next++].toSVG(out);
        break;
    }
  }
  out += "\"/>\n";
}

void Glyph::moveTo(Point p) { path_.moveTo(placed(p)); }
void Glyph::lineTo(Point p) { path_.lineTo(placed(p)); }
void Glyph::conicTo(Point control, Point end) { path_.conicTo(placed(control), placed(end)); }
void Glyph::cubicTo(Point control1, Point control2, Point end) {
  path_.cubicTo(placed(control1), placed(control2), placed(end));
}

void RenderedData::add(Glyph glyph) {
  bounds_.min = componentMin(bounds_.min, glyph.bounds().min);
  bounds_.max = componentMax(bounds_.max, glyph.bounds().max);
  glyphs_.push_back(std::move(glyph));
}

}  // namespace TextTools
