// Whole files as text: what a test puts in place for the code under test, and reads back after it.
#pragma once

#include <filesystem>
#include <string>

namespace font_lib::testing {

// The file's bytes; empty when it cannot be read.
std::string read_text(const std::filesystem::path& path);

// Replaces the file with `text`, making its folders first.
void write_text(const std::filesystem::path& path, const std::string& text);

}  // namespace font_lib::testing
