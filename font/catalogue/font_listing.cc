// Where the platform's font list comes from stand-in folders (Linux), the folders say cheaply
// whether the list may have changed, and the list is taken from them straight, without the round
// trip through CoreFoundation URLs that `get_font_paths` makes; on macOS the font manager is
// asked every time.
#include "catalogue/font_listing.h"

#ifndef __APPLE__
#include <CoreText/StandInFontFolders.h>
#endif

#include <cstddef>
#include <string_view>
#include <utility>

#include "parsing/font.h"

namespace font_lib {

namespace {

#ifndef __APPLE__
bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
      length = 2, min = 0x80, code = byte & 0x1FU;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3, min = 0x800, code = byte & 0x0FU;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4, min = 0x10000, code = byte & 0x07U;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0U) != 0x80U) return false;
      code = (code << 6U) | (next & 0x3FU);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// What `get_font_paths` makes of the same folder listing: a name that is not UTF-8 has no URL
// and is dropped, and a path too long for its text conversion becomes the empty path.
std::vector<std::string> as_font_paths(std::vector<std::string> files) {
  constexpr std::size_t TEXT_LIMIT = 4095;
  std::vector<std::string> paths;
  paths.reserve(files.size());
  bool empty_added = false;
  for (auto& file : files) {
    if (!is_utf8(file)) continue;
    if (file.size() > TEXT_LIMIT) {
      if (!empty_added) paths.insert(paths.begin(), std::string());
      empty_added = true;
      continue;
    }
    paths.push_back(std::move(file));
  }
  return paths;
}
#endif

}  // namespace

void FontListing::list_ahead() {
  bool relisted = false;
  (void)current(relisted);
  listed_ahead_ = true;
}

const std::vector<std::string>& FontListing::current(bool& relisted) {
  if (listed_ahead_) {
    listed_ahead_ = false;
    relisted = true;
    return paths_;
  }
#ifdef __APPLE__
  paths_ = get_font_paths();
  relisted = true;
#else
  relisted = !kept_ || !coretext_standin::FontFoldersUnchangedSince(generation_);
  if (relisted) {
    auto listing = coretext_standin::ListFontFolderFiles();
    paths_ = as_font_paths(std::move(listing.files));
    generation_ = listing.generation;
    kept_ = true;
  }
#endif
  return paths_;
}

}  // namespace font_lib
