// The system's font files as a platform can list them straight from its font folders, without the
// font manager, together with a cheap test of whether that list still stands. Where a platform
// has no such listing, its caller asks the font manager (get_font_paths) every time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace font_folders {

struct FontFileListing {
  // The paths exactly as the font manager's enumeration would give them: ascending by bytes, each
  // once.
  std::vector<std::string> paths;
  // Tells this listing apart from every other one made in this process.
  std::uint64_t generation = 0;
};

// Nothing where the platform has no listing of its own (macOS: only the font manager knows).
[[nodiscard]] std::optional<FontFileListing> ListFontFiles();

// True only when the listing `generation` may be reused as it stands; always false where the
// platform cannot tell.
[[nodiscard]] bool FontFilesUnchangedSince(std::uint64_t generation);

}  // namespace font_folders
