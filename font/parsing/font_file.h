// Small file helpers for the preview code.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace bindings {

// True when `path`, with ASCII letters lower-cased, ends with ".otc", ".otf", ".ttc", ".ttf",
// ".woff" or ".woff2". Only the ending is looked at (".ttf" alone passes).
[[nodiscard]] bool IsValidFontFileExtension(std::string_view path);

// Opens `path` read-only in binary mode into `stream`, closing what the stream held, and returns
// 0; returns non-zero, leaving `stream` alone, when the file cannot be opened.
[[nodiscard]] int GetFile(const std::string& path, std::ifstream& stream);

}  // namespace bindings
