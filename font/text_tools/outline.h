// From FreeType's and HarfBuzz's 26.6 fixed-point values to preview geometry, and the outline
// walker that copies a loaded glyph's contours into a TextTools::Glyph.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_IMAGE_H
#include <hb.h>

#include "text_tools/geometry.h"

namespace TextTools {

[[nodiscard]] Point fromFreeType(const FT_Vector& vector);
[[nodiscard]] Box fromFreeType(const FT_BBox& bbox);

struct Placement {
  Point advance;
  Point offset;
};
[[nodiscard]] Placement fromHarfBuzz(const hb_glyph_position_t& position);

// Each takes the Glyph being built as `user` and returns 0 so the walk goes on.
int ft_move(const FT_Vector* to, void* user);
int ft_line(const FT_Vector* to, void* user);
int ft_conic(const FT_Vector* control, const FT_Vector* to, void* user);
int ft_cubic(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user);

// The four callbacks above, with no shift and no delta.
extern const FT_Outline_Funcs ft_callbacks;
// x unchanged, y negated: font outlines grow upward, the preview downward.
extern const FT_Matrix ft_invert;

}  // namespace TextTools
