/*
 * Both helpers open files in binary mode, so bytes pass through unchanged, with no line-ending
 * translation in either direction.
 */
#include "support/files.h"

#include <fstream>
#include <sstream>

namespace font_lib::testing {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // The trunc flag drops the old contents, so a shorter text leaves no tail of the earlier file
  // behind.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace font_lib::testing
