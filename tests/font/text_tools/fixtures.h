// Where the preview tests find their fonts, and a file read whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"

namespace text_tools_test {

inline std::string Preview(const std::string& name) { return std::string(VEXLO_PREVIEW_FIXTURES) + "/" + name; }
inline std::string Fonts(const std::string& name) { return std::string(VEXLO_FONT_FIXTURES) + "/" + name; }
// Inputs the fuzzers found faults with, kept in their seed corpora.
inline std::string FuzzCorpus(const std::string& name) { return std::string(VEXLO_FUZZ_CORPUS) + "/" + name; }

inline const char* const kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kRecursive = VEXLO_RECURSIVE_WOFF2;

inline std::string ReadFile(const std::string& path) { return base::read_regular_file(path).value_or(""); }

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
  const std::string text = ReadFile(path);
  return {text.begin(), text.end()};
}

inline bool Exists(const std::string& path) { return std::filesystem::is_regular_file(path); }

}  // namespace text_tools_test
