// macOS only: the font manager is the one source of the font list, and it offers no cheap test of
// whether the list changed, so there is no listing here and every caller asks it anew.
#include "font_folders/font_folders.h"

namespace font_folders {

std::optional<FontFileListing> ListFontFiles() { return std::nullopt; }

bool FontFilesUnchangedSince(std::uint64_t /*generation*/) { return false; }

}  // namespace font_folders
