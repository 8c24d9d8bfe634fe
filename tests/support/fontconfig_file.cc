/*
 * Builds the fontconfig XML by joining strings: the standard DOCTYPE, one dir element holding the
 * fonts folder and one cachedir element holding the cache folder.
 */
#include "support/fontconfig_file.h"

#include "support/files.h"

namespace font_lib::testing {

void write_fontconfig_file(const std::filesystem::path& file, const std::filesystem::path& fonts,
                           const std::filesystem::path& cache) {
  write_text(file, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                   "<fontconfig>\n  <dir>" + fonts.string() + "</dir>\n  <cachedir>" + cache.string() +
                       "</cachedir>\n</fontconfig>\n");
}

}  // namespace font_lib::testing
