/*
 * Turns FreeType's and HarfBuzz's 26.6 fixed-point positions into float Points, Boxes and
 * Placements, and supplies the outline walk's callbacks, each of which converts its points the
 * same way and appends one segment to the Glyph passed through the walk's user pointer.
 */
#include "text_tools/outline.h"

namespace TextTools {
namespace {

// 26.6 keeps six fraction bits, so 64 units make one pixel: 96 becomes 1.5.
constexpr float kOne26Dot6 = 1.0f / 64.0f;

float from26Dot6(FT_Pos value) { return static_cast<float>(value) * kOne26Dot6; }
// A second overload because HarfBuzz positions are a different integer type from FT_Pos.
float from26Dot6(hb_position_t value) { return static_cast<float>(value) * kOne26Dot6; }

Glyph& target(void* user) { return *static_cast<Glyph*>(user); }

}  // namespace

Point fromFreeType(const FT_Vector& vector) { return {from26Dot6(vector.x), from26Dot6(vector.y)}; }

Box fromFreeType(const FT_BBox& bbox) {
  return Box(Point(from26Dot6(bbox.xMin), from26Dot6(bbox.yMin)),
             Point(from26Dot6(bbox.xMax), from26Dot6(bbox.yMax)));
}

Placement fromHarfBuzz(const hb_glyph_position_t& position) {
  return {Point(from26Dot6(position.x_advance), from26Dot6(position.y_advance)),
          Point(from26Dot6(position.x_offset), from26Dot6(position.y_offset))};
}

int ft_move(const FT_Vector* to, void* user) {
  target(user).moveTo(fromFreeType(*to));
  return 0;
}

int ft_line(const FT_Vector* to, void* user) {
  target(user).lineTo(fromFreeType(*to));
  return 0;
}

int ft_conic(const FT_Vector* control, const FT_Vector* to, void* user) {
  target(user).conicTo(fromFreeType(*control), fromFreeType(*to));
  return 0;
}

int ft_cubic(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  target(user).cubicTo(fromFreeType(*control1), fromFreeType(*control2), fromFreeType(*to));
  return 0;
}

const FT_Outline_Funcs ft_callbacks = {ft_move, ft_line, ft_conic, ft_cubic, 0, 0};

// FT_Matrix entries are 16.16 fixed point, so 0x10000 is 1.0.
const FT_Matrix ft_invert = {0x10000, 0, 0, -0x10000};

}  // namespace TextTools
