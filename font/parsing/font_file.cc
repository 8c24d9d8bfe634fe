/*
 * Two file helpers: a case-insensitive check of a path's font suffix, made on a lowered copy, and
 * opening a file in binary mode into a caller's stream.
 */
#include "parsing/font_file.h"

#include <array>

namespace bindings {

bool IsValidFontFileExtension(std::string_view path) {
  constexpr std::array<std::string_view, 6> kSuffixes = {".otc", ".otf",  ".ttc",
                                                         ".ttf", ".woff", ".woff2"};
  // Lowering a copy leaves the caller's text untouched, and non-ASCII bytes stay as they are.
  std::string lowered(path);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const std::string_view suffix : kSuffixes) {
    if (std::string_view(lowered).ends_with(suffix)) return true;
  }
  return false;
}

int GetFile(const std::string& path, std::ifstream& stream) {
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file.is_open()) return 1;
  stream = std::move(file);
  return 0;
}

}  // namespace bindings
