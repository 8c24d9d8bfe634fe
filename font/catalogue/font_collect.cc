#include "catalogue/font_collect.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "base/home_folder.h"
#include "catalogue/fonts_mac.h"

namespace font_lib {

namespace {

std::optional<std::string> canonical_path(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// Compares whole components: a folder "/x/a" holds "/x/a/f" but not "/x/ab/f".
bool lies_within(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  if (path.size() == folder.size() || folder.ends_with('/')) return true;
  return path[folder.size()] == '/';
}

}  // namespace

FileTime file_status_time(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
#ifdef __APPLE__
  const timespec changed = status.st_ctimespec;
#else
  const timespec changed = status.st_ctim;
#endif
  return {static_cast<std::int64_t>(changed.tv_sec), static_cast<std::uint32_t>(changed.tv_nsec),
          true};
}

std::int64_t status_change_time(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return 0;
#ifdef __APPLE__
  return static_cast<std::int64_t>(status.st_ctimespec.tv_sec);
#else
  return static_cast<std::int64_t>(status.st_ctim.tv_sec);
#endif
}

bool is_user_installed(const std::string& path) {
  const auto home = base::home_folder();
  if (!home) return false;
  const auto canonical_home = canonical_path(*home);
  const auto canonical_file = canonical_path(path);
  if (canonical_home && canonical_file && lies_within(*canonical_file, *canonical_home)) {
    return true;
  }
  return fonts_mac::is_file_owned_by_user(path);
}

FontInfo font_to_font_info(const Font& font) {
  FontInfo info;
  info.family = font.family;
  info.style = font.style;
  info.postscript = font.postscript;
  info.weight = font.weight;
  info.stretch = font.stretch;
  info.italic = font.italic;
  if (!font.variation_axes.empty()) {
    auto& axes = info.variation_axes.emplace();
    axes.reserve(font.variation_axes.size());
    for (const auto& axis : font.variation_axes) {
      axes.push_back({axis.tag, axis.name, axis.value, axis.min, axis.max, axis.default_value,
                      axis.hidden});
    }
  }
  info.modified_at = status_change_time(font.path);
  info.user_installed = is_user_installed(font.path);
  return info;
}

std::vector<FontInfo> get_font_infos_for_font(const std::string& path) {
  const std::vector<Font> fonts = get_font(path);
  std::vector<FontInfo> infos;
  infos.reserve(fonts.size());
  for (const auto& font : fonts) infos.push_back(font_to_font_info(font));
  return infos;
}

}  // namespace font_lib
