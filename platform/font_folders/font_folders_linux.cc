// Linux only: the font list comes from the CoreText stand-in's font folders (fontconfig's
// configured folders), which say cheaply whether it may have changed. The list is taken from the
// folders straight, and made here into what the stand-in's CoreText round trip through URLs
// (get_font_paths) would give for the same files.
#include <CoreText/StandInFontFolders.h>

#include <cstddef>
#include <utility>

#include "base/utf8.h"
#include "font_folders/font_folders.h"

namespace font_folders {

namespace {

// A name that is not UTF-8 has no URL and is dropped, and a path too long for the enumeration's
// text conversion becomes the empty path.
std::vector<std::string> as_font_paths(std::vector<std::string> files) {
  constexpr std::size_t TEXT_LIMIT = 4095;
  std::vector<std::string> paths;
  paths.reserve(files.size());
  bool empty_added = false;
  for (auto& file : files) {
    if (!base::is_valid_utf8(file)) continue;
    if (file.size() > TEXT_LIMIT) {
      if (!empty_added) paths.insert(paths.begin(), std::string());
      empty_added = true;
      continue;
    }
    paths.push_back(std::move(file));
  }
  return paths;
}

}  // namespace

std::optional<FontFileListing> ListFontFiles() {
  auto listing = coretext_standin::ListFontFolderFiles();
  return FontFileListing{as_font_paths(std::move(listing.files)), listing.generation};
}

bool FontFilesUnchangedSince(std::uint64_t generation) {
  return coretext_standin::FontFoldersUnchangedSince(generation);
}

}  // namespace font_folders
