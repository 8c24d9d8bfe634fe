#include "text_tools/font.h"

#include <hb-ft.h>
#include <hb.h>

#include FT_BBOX_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include <climits>

#include "text_tools/outline.h"
#include "text_tools/saturate.h"

namespace TextTools {
namespace {

struct BufferDestroyer {
  void operator()(hb_buffer_t* buffer) const noexcept { hb_buffer_destroy(buffer); }
};
using Buffer = std::unique_ptr<hb_buffer_t, BufferDestroyer>;

constexpr std::uint32_t kCapitalH = 0x48;

std::string nameOrEmpty(const char* name) { return name != nullptr ? name : ""; }

bool allSet(const CodepointData& input) {
  return input.direction != Direction::Unset && input.script != Script::Unset &&
         input.language != Language{};
}

// The loaded glyph's outline in y-down pixels, walked into a glyph placed at `origin`. A glyph
// that cannot be loaded as an outline stays empty at its origin.
Glyph placedGlyph(FT_Face face, hb_codepoint_t index, Point origin) {
  // Embedded bitmaps are skipped: a face with strikes at the preview size would otherwise give
  // bitmaps, which have no outline, instead of its outlines.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return Glyph(origin, Box(origin, origin));
  }
  FT_Outline& outline = face->glyph->outline;
  FT_Outline_Transform(&outline, &ft_invert);
  FT_BBox bbox{};
  FT_Outline_Get_BBox(&outline, &bbox);
  const Box box = fromFreeType(bbox);
  Glyph glyph(origin, Box(Point(origin.x + box.min.x, origin.y + box.min.y),
                          Point(origin.x + box.max.x, origin.y + box.max.y)));
  FT_Outline_Decompose(&outline, &ft_callbacks, &glyph);
  return glyph;
}

}  // namespace

Font::Font(const unsigned char* data, std::size_t size, long faceIndex, long variationIndex)
    : Font(openMemoryFace(data, size, faceIndex), variationIndex) {}

Font::Font(FacePtr face, long variationIndex) : face_(std::move(face)) {
  if (!face_) return;
  if (variationIndex > 0) {
    // A missing instance leaves the default one, as if none had been asked for.
    static_cast<void>(FT_Set_Named_Instance(face_.get(), static_cast<FT_UInt>(variationIndex)));
  }
  id_.familyName = nameOrEmpty(face_->family_name);
  id_.styleName = nameOrEmpty(face_->style_name);
}

bool Font::contains(std::uint32_t codepoint) const {
  return face_ && FT_Get_Char_Index(face_.get(), codepoint) != 0;
}

RenderedData Font::render(const CodepointData& input) {
  RenderedData result;
  const std::vector<std::uint32_t>& codepoints = input.data();
  if (!face_ || codepoints.size() > static_cast<std::size_t>(INT_MAX)) return result;
  // One point is one pixel at the default resolution, so outlines come in 1/64 pixel.
  const auto char_size = truncateSaturated<FT_F26Dot6>(static_cast<double>(input.scale()) * 64.0);
  if (FT_Set_Char_Size(face_.get(), char_size, char_size, 0, 0) != 0) return result;

  Buffer buffer(hb_buffer_create());
  if (!hb_buffer_allocation_successful(buffer.get())) return result;
  const int length = static_cast<int>(codepoints.size());
  hb_buffer_add_utf32(buffer.get(), codepoints.data(), length, 0, length);
  if (allSet(input)) {
    hb_buffer_set_direction(buffer.get(), toHarfBuzz(input.direction));
    hb_buffer_set_script(buffer.get(), toHarfBuzz(input.script));
    hb_buffer_set_language(buffer.get(), toHarfBuzz(input.language));
  } else {
    hb_buffer_guess_segment_properties(buffer.get());
  }
  // HarfBuzz takes the face's size and named instance when the font is made or told of a change.
  if (shaping_font_) {
    hb_ft_font_changed(shaping_font_.get());
  } else {
    shaping_font_.reset(hb_ft_font_create_referenced(face_.get()));
  }
  if (!hb_shape_full(shaping_font_.get(), buffer.get(), nullptr, 0, nullptr)) return result;

  const unsigned int count = hb_buffer_get_length(buffer.get());
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), nullptr);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
  Point pen = Point::zero();
  for (unsigned int i = 0; i < count; ++i) {
    const Placement placement = fromHarfBuzz(positions[i]);
    const Point origin(pen.x + placement.offset.x, pen.y + placement.offset.y);
    result.add(placedGlyph(face_.get(), infos[i].codepoint, origin));
    pen = Point(pen.x + placement.advance.x, pen.y + placement.advance.y);
  }
  return result;
}

float Font::capHeight(int size) {
  if (!contains(kCapitalH)) return 0;
  CodepointData input;
  input.data({kCapitalH}).scale(static_cast<float>(size));
  return render(input).bounds().height();
}

}  // namespace TextTools
