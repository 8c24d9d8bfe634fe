// A fontconfig configuration of a test's own, for FONTCONFIG_FILE: fontconfig then lists the
// fonts of one scratch folder only, and keeps its cache out of the user's.
#pragma once

#include <filesystem>

namespace font_lib::testing {

// Writes `file` so that `fonts` is the only font folder and `cache` the cache folder.
void write_fontconfig_file(const std::filesystem::path& file, const std::filesystem::path& fonts,
                           const std::filesystem::path& cache);

}  // namespace font_lib::testing
