/*
 * Turns parsed faces into catalogue records in this process. get_font_infos_for_font parses one
 * file and passes each face through font_to_font_info, which stamps it with the file's status
 * change time in whole seconds and whether the user installed it.
 */
#include "catalogue/font_collect.h"

#include <sys/stat.h>

#include <utility>

#include "base/file_stamp.h"
#include "base/user_files.h"

namespace font_lib {

FileTime file_time(const struct stat& status) {
  const timespec changed = base::status_change_time(status);
  return {static_cast<std::int64_t>(changed.tv_sec), static_cast<std::uint32_t>(changed.tv_nsec),
          true};
}

FileTime file_status_time(const std::string& path) {
  struct stat status {};
  // A failed stat gives the default FileTime: ok false and secs 0, so status_change_time reports 0
  // for an unreadable file.
  if (::stat(path.c_str(), &status) != 0) return {};
  return file_time(status);
}

std::int64_t status_change_time(const std::string& path) { return file_status_time(path).secs; }

bool is_user_installed(const std::string& path) {
  return base::UserFiles().is_users(path, base::status_of(path));
}

FontInfo to_font_info(Font font, std::int64_t modified_at, bool user_installed) {
  FontInfo info;
  info.family = std::move(font.family);
  info.style = std::move(font.style);
  info.postscript = std::move(font.postscript);
  info.weight = font.weight;
  info.stretch = font.stretch;
  info.italic = font.italic;
  // A face without axes leaves variation_axes absent rather than an empty list.
  if (!font.variation_axes.empty()) {
    auto& axes = info.variation_axes.emplace();
    axes.reserve(font.variation_axes.size());
    for (auto& axis : font.variation_axes) {
      axes.push_back({std::move(axis.tag), std::move(axis.name), axis.value, axis.min, axis.max,
                      axis.default_value, axis.hidden});
    }
  }
  info.modified_at = modified_at;
  info.user_installed = user_installed;
  return info;
}

FontInfo font_to_font_info(const Font& font) {
  // Both file queries run once per face, so a file with three faces is queried three times.
  return to_font_info(font, status_change_time(font.path), is_user_installed(font.path));
}

std::vector<FontInfo> get_font_infos_for_font(const std::string& path) {
  const std::vector<Font> fonts = get_font(path);
  std::vector<FontInfo> infos;
  infos.reserve(fonts.size());
  for (const auto& font : fonts) infos.push_back(font_to_font_info(font));
  return infos;
}

}  // namespace font_lib
