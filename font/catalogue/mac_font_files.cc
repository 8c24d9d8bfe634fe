#include "catalogue/mac_font_files.h"

#include <sys/stat.h>

#include <cstdint>
#include <utility>

#include <hb.h>

#include "base/user_files.h"
#include "base/utf8.h"

namespace font_lib::fonts_mac {

namespace {

constexpr std::string_view kResourceFork = "/..namedfork/rsrc";

// Letters and numbers by their Unicode general category; PostScript names are ASCII in practice,
// but a name handed in from outside may be anything.
bool is_letter_or_number(std::uint32_t code_point) {
  if (code_point < 0x80) {
    return (code_point >= 'a' && code_point <= 'z') || (code_point >= 'A' && code_point <= 'Z') ||
           (code_point >= '0' && code_point <= '9');
  }
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), code_point)) {
    case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER:
    case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER:
    case HB_UNICODE_GENERAL_CATEGORY_LETTER_NUMBER:
    case HB_UNICODE_GENERAL_CATEGORY_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

// The folder part of `path` with a separator to append a name to: "/a/" for "/a/b.ttf", "/" for
// "/b.ttf", "" for a bare "b.ttf" (the working folder). Nothing when the path names no file at
// all ("/" or the empty path).
std::optional<std::string> folder_prefix(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty() || path == "/") return std::nullopt;
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  std::string_view folder = path.substr(0, slash);
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  return std::string(folder) + "/";
}

bool is_readable_data(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && status.st_size > 0;
}

}  // namespace

bool is_file_owned_by_user(const std::string& path) {
  const auto status = base::status_of(path);
  return status && base::UserFiles().has_home_owner(*status);
}

std::string abbreviate_postscript_name(std::string_view name) {
  std::string abbreviation;
  std::size_t limit = 5;
  std::size_t count = 0;
  for (const std::uint32_t c : base::decode_utf8(name)) {
    if (c >= 'A' && c <= 'Z') {
      if (count > 0) limit = 3;
      count = 0;
    }
    if (count < limit && (c == '_' || is_letter_or_number(c))) {
      base::append_utf8(abbreviation, c);
      ++count;
    }
  }
  return abbreviation;
}

std::vector<std::string> font_file_candidates(const std::string& path,
                                              const std::optional<std::string>& postscript) {
  std::vector<std::string> candidates{path};
  if (postscript && !postscript->empty()) {
    const auto folder = folder_prefix(path);
    if (!folder) return candidates;
    // A name of punctuation only abbreviates to nothing, which would name the folder's own fork.
    const std::string abbreviation = abbreviate_postscript_name(*postscript);
    if (!abbreviation.empty()) {
      candidates.push_back(*folder + abbreviation + std::string(kResourceFork));
    }
  }
  // The empty path would turn this into a path at the root.
  if (!path.empty()) candidates.push_back(path + std::string(kResourceFork));
  return candidates;
}

std::optional<std::string> get_corrected_font_file_path(const std::string& path,
                                                        const std::optional<std::string>& postscript) {
  for (std::string& candidate : font_file_candidates(path, postscript)) {
    if (is_readable_data(candidate)) return std::move(candidate);
  }
  return std::nullopt;
}

}  // namespace font_lib::fonts_mac
