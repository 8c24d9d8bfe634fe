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
  appendDecimal(out, b.width() * scale);
  out += "\" height=\"";
  appendDecimal(out, b.height() * scale + std::max(free_headroom, 0.0f));
  out += "\" viewBox=\"";
  appendDecimal(out, b.min.x);
  out += ' ';
  appendDecimal(out, b.min.y - shift);
  out += ' ';
  appendDecimal(out, b.width());
  out += ' ';
  appendDecimal(out, b.height());
  out += "\" data-scale=\"";
  appendDecimal(out, scale);
  out += "\" xmlns=\"http://www.w3.org/2000/svg\">\n";
  for (const Glyph& glyph : glyphs_) glyph.path().toSVG(out);
  out += "</svg>";
}

}  // namespace TextTools
