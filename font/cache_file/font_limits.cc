/*
 * Checks the faces read from each font file against per-file limits and the whole catalogue
 * against total bounds, warning about and removing whatever goes over. The per-file check tries
 * the cheap tests first (face count, then text lengths) and sizes the JSON with a quick upper
 * bound; only a file whose bound passes the limit is written out to be measured exactly.
 * drop_fonts_over_limits keeps an offending path but empties its faces, while
 * drop_fonts_over_catalogue_bounds erases whole entries and returns their paths.
 */
#include "cache_file/font_limits.h"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/text.h"
#include "cache_file/font_json_writer.h"
#include "font_error.h"
#include "font_log.h"

namespace font_lib {

namespace {

// Keys, numbers and punctuation of one face or one axis stay well below these; a text takes at
// most six bytes per byte once escaped (\u001f).
constexpr std::size_t kFaceOverheadBytes = 256;
constexpr std::size_t kAxisOverheadBytes = 192;
constexpr std::size_t kEscapeFactor = 6;

// True as soon as any one of the face's texts is longer than kMaxNameBytes; a text of exactly 2048
// bytes passes, and a face without variation axes checks only its three names.
bool has_long_name(const FontInfo& face) {
  const auto too_long = [](const std::string& text) { return text.size() > kMaxNameBytes; };
  if (too_long(face.family) || too_long(face.style) || too_long(face.postscript)) return true;
  if (!face.variation_axes) return false;
  for (const auto& axis : *face.variation_axes) {
    if (too_long(axis.tag) || too_long(axis.name)) return true;
  }
  return false;
}

// More than the faces can take as JSON, cheap to reckon.
std::size_t json_bytes_bound(std::string_view path, const std::vector<FontInfo>& faces) {
  // A 40-byte path starts at 256 + 6 × 40 = 496; each face adds 256 + 6 × its three names, and
  // each axis adds 192 + 6 × its tag and name.
  std::size_t bytes = kFaceOverheadBytes + kEscapeFactor * path.size();
  for (const auto& face : faces) {
    bytes += kFaceOverheadBytes +
             kEscapeFactor * (face.family.size() + face.style.size() + face.postscript.size());
    if (!face.variation_axes) continue;
    for (const auto& axis : *face.variation_axes) {
      bytes += kAxisOverheadBytes + kEscapeFactor * (axis.tag.size() + axis.name.size());
    }
  }
  return bytes;
}

}  // namespace

std::string font_limit_text(FontLimit limit) {
  switch (limit) {
    case FontLimit::faces: return fmt::format("more than {} faces", kMaxFacesPerFile);
    case FontLimit::name_bytes: return fmt::format("a name longer than {} bytes", kMaxNameBytes);
    case FontLimit::json_bytes:
      return fmt::format("more than {} bytes of catalogue text", kMaxJsonBytesPerFile);
    case FontLimit::none:
      break;
  }
  return "no limit";
}

FontLimit exceeded_font_limit(std::string_view path, const std::vector<FontInfo>& faces) {
  // Tests run in the enum's order and return the first one hit, so a file over several limits
  // reports only the earliest.
  if (faces.size() > kMaxFacesPerFile) return FontLimit::faces;
  for (const auto& face : faces) {
    if (has_long_name(face)) return FontLimit::name_bytes;
  }
  if (json_bytes_bound(path, faces) <= kMaxJsonBytesPerFile) return FontLimit::none;
  // Only a file near the limit pays for writing its faces out.
  return font_map_entry_json_bytes(path, faces) > kMaxJsonBytesPerFile ? FontLimit::json_bytes
                                                                       : FontLimit::none;
}

void drop_fonts_over_limits(FontMap& fonts) {
  for (auto& [path, faces] : fonts) {
    const FontLimit limit = exceeded_font_limit(path, faces);
    if (limit == FontLimit::none) continue;
    log()->warn("[fonts] font file left out of the catalogue, it has {}: {}", font_limit_text(limit),
                base::quoted(path));
    // The entry stays in the map with no faces; shrink_to_fit also lets go of the list's memory.
    faces.clear();
    faces.shrink_to_fit();
  }
}

std::size_t catalogue_json_bytes(const FontMap& fonts) {
  std::size_t bytes = 2;
  for (const auto& [path, faces] : fonts) bytes += font_map_entry_json_bytes(path, faces);
  return bytes;
}

std::vector<std::string> drop_fonts_over_catalogue_bounds(FontMap& fonts) {
  std::size_t faces = 0;
  std::size_t bound = 2;
  for (const auto& [path, file_faces] : fonts) {
    faces += file_faces.size();
    bound += json_bytes_bound(path, file_faces);
  }
  std::vector<std::string> dropped;
  // When the quick totals fit, no exact sizes are computed and nothing is dropped.
  if (faces <= kMaxCatalogueFaces && bound <= kMaxCatalogueJsonBytes) return dropped;
  // Near the bounds by the quick reckoning: the exact sizes decide, largest file first (the
  // path breaks ties, so the same files go whatever the map's order).
  struct File {
    std::size_t bytes;
    const std::string* path;
  };
  std::vector<File> files;
  files.reserve(fonts.size());
  std::size_t bytes = 2;
  for (const auto& [path, file_faces] : fonts) {
    files.push_back({font_map_entry_json_bytes(path, file_faces), &path});
    bytes += files.back().bytes;
  }
  // Largest exact size first, ties broken by ascending path. Example: at 68 MB in total, dropping
  // a 5 MB file leaves 63 MB, which fits under 64 MB, so a 3 MB file after it stays.
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) {
    return a.bytes != b.bytes ? a.bytes > b.bytes : *a.path < *b.path;
  });
  for (const File& file : files) {
    // Both bounds are checked again before each removal, and the loop stops at the first point
    // where both hold.
    if (faces <= kMaxCatalogueFaces && bytes <= kMaxCatalogueJsonBytes) break;
    const auto found = fonts.find(*file.path);
    log()->warn(
        "[fonts] font file left out of the catalogue, which would go past {} bytes or {} faces "
        "with it ({} bytes, {} faces): {}",
        kMaxCatalogueJsonBytes, kMaxCatalogueFaces, file.bytes, found->second.size(),
        base::quoted(*file.path));
    // The face total comes from the first pass's exact counts, so subtracting the erased file
    // keeps it exact.
    faces -= found->second.size();
    bytes -= file.bytes;
    dropped.push_back(*file.path);
    fonts.erase(found);
  }
  return dropped;
}

}  // namespace font_lib
