/*
 * Checks each font file's faces against the catalogue limits and removes files that exceed one.
 * Face counts and name lengths are tested directly. The JSON size is first estimated with a
 * generous upper bound, and only when that estimate is over the limit are the faces written out to
 * measure their real size.
 */
#include "font_limits.h"

#include <string>

#include <fmt/format.h>

#include "base/text.h"
#include "cache_file/font_json_writer.h"
#include "font_error.h"
#include "catalogue/font_log.h"

namespace font_lib {

namespace {

// Keys, numbers and punctuation of one face or one axis stay well below these; a text takes at
// most six bytes per byte once escaped (\u001f).
constexpr std::size_t FACE_OVERHEAD_BYTES = 256;
constexpr std::size_t AXIS_OVERHEAD_BYTES = 192;
constexpr std::size_t ESCAPE_FACTOR = 6;

// True when any one text of the face, including each axis tag and name, is over MAX_NAME_BYTES. A
// face without axes is checked only on its three names.
bool has_long_name(const FontInfo& face) {
  const auto too_long = [](const std::string& text) { return text.size() > MAX_NAME_BYTES; };
  if (too_long(face.family) || too_long(face.style) || too_long(face.postscript)) return true;
  if (!face.variation_axes) return false;
  for (const auto& axis : *face.variation_axes) {
    if (too_long(axis.tag) || too_long(axis.name)) return true;
  }
  return false;
}

// More than the faces can take as JSON, cheap to reckon.
std::size_t json_bytes_bound(std::string_view path, const std::vector<FontInfo>& faces) {
  // Each text counts six times its length plus a fixed overhead, so escaping can never push the
  // real size past the bound. For example, a 100-byte path alone reserves 256 + 600 = 856 bytes.
  std::size_t bytes = FACE_OVERHEAD_BYTES + ESCAPE_FACTOR * path.size();
  for (const auto& face : faces) {
    bytes += FACE_OVERHEAD_BYTES +
             ESCAPE_FACTOR * (face.family.size() + face.style.size() + face.postscript.size());
    if (!face.variation_axes) continue;
    for (const auto& axis : *face.variation_axes) {
      bytes += AXIS_OVERHEAD_BYTES + ESCAPE_FACTOR * (axis.tag.size() + axis.name.size());
    }
  }
  return bytes;
}

std::string limit_text(FontLimit limit) {
  switch (limit) {
    case FontLimit::faces:
      return fmt::format("more than {} faces", MAX_FACES_PER_FILE);
    case FontLimit::name_bytes:
      return fmt::format("a name longer than {} bytes", MAX_NAME_BYTES);
    case FontLimit::json_bytes:
      return fmt::format("more than {} bytes of catalogue text", MAX_JSON_BYTES_PER_FILE);
    case FontLimit::none:
      break;
  }
  return "no limit";
}

}  // namespace

FontLimit exceeded_font_limit(std::string_view path, const std::vector<FontInfo>& faces) {
  if (faces.size() > MAX_FACES_PER_FILE) return FontLimit::faces;
  for (const auto& face : faces) {
    if (has_long_name(face)) return FontLimit::name_bytes;
  }
  // A bound at or under the limit proves the file fits without writing it.
  if (json_bytes_bound(path, faces) <= MAX_JSON_BYTES_PER_FILE) return FontLimit::none;
  // Only a file near the limit pays for writing its faces out.
  const FontMap alone{{std::string(path), faces}};
  return write_font_map_json(alone).size() > MAX_JSON_BYTES_PER_FILE ? FontLimit::json_bytes
                                                                     : FontLimit::none;
}

void drop_fonts_over_limits(FontMap& fonts) {
  // erase returns the next iterator, so the loop advances by hand only when nothing was removed.
  for (auto it = fonts.begin(); it != fonts.end();) {
    const FontLimit limit = exceeded_font_limit(it->first, it->second);
    if (limit == FontLimit::none) {
      ++it;
      continue;
    }
    log()->warn("[fonts] font file left out of the catalogue, it has {}: {}", limit_text(limit),
                base::quoted(it->first));
    it = fonts.erase(it);
  }
}

}  // namespace font_lib
