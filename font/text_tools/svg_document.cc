// The preview document around the glyph paths.
#include <algorithm>
#include <cmath>

#include "text_tools/decimal.h"
#include "text_tools/geometry.h"

namespace TextTools {

void RenderedData::toScaledSVG(std::string& out, float scale, float headroom) const {
  const Box& b = bounds_;
  // How much of the headroom the scaled ascent leaves free; when the ascent is taller, the view
  // box moves down by the excess (in unscaled pixels).
  const float free_headroom = headroom - std::fabs(b.min.y * scale);
  const float shift = free_headroom < 0 ? free_headroom / scale : 0.0f;

  out += "<svg ";
  out += "width=\"";
  AppendDecimal(out, b.width() * scale);
  out += "\" height=\"";
  AppendDecimal(out, b.height() * scale + std::max(free_headroom, 0.0f));
  out += "\" viewBox=\"";
  AppendDecimal(out, b.min.x);
  out += ' ';
  AppendDecimal(out, b.min.y - shift);
  out += ' ';
  AppendDecimal(out, b.width());
  out += ' ';
  AppendDecimal(out, b.height());
  out += "\" data-scale=\"";
  AppendDecimal(out, scale);
  out += "\" xmlns=\"http://www.w3.org/2000/svg\">\n";
  for (const Glyph& glyph : glyphs_) glyph.path().toSVG(out);
  out += "</svg>";
}

}  // namespace TextTools
