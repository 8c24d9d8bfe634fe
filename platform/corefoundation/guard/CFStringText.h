// The one conversion of CoreFoundation strings to UTF-8 in this code base, beside the guard and
// like it ours, working the same over the real CoreFoundation and the Linux stand-in.
//
// One buffer rule: the worst case for the string's length (CFStringGetMaximumSizeForEncoding),
// or the caller's limit when that is smaller, plus the terminator. A caller with a limit gets
// exactly what a fixed buffer of `max_bytes + 1` would give: nothing for a longer text.
#pragma once

#include <CoreFoundation/CFString.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

inline constexpr std::size_t kNoUTF8Limit = std::numeric_limits<std::size_t>::max();

// The UTF-8 text of a non-null string, cut at its first zero byte as every C-string reader
// would; nothing when the conversion fails or the text needs more than `max_bytes` bytes.
[[nodiscard]] inline std::optional<std::string> UTF8FromCFString(
    CFStringRef string, std::size_t max_bytes = kNoUTF8Limit) {
  const CFIndex worst =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8);
  // The worst case is kCFNotFound when it overflows; only a limit still gives a size then.
  if (worst < 0 && max_bytes == kNoUTF8Limit) return std::nullopt;
  const std::size_t text_bytes =
      worst < 0 ? max_bytes : std::min(static_cast<std::size_t>(worst), max_bytes);
  if (text_bytes >= static_cast<std::size_t>(std::numeric_limits<CFIndex>::max())) {
    return std::nullopt;
  }
  std::string buffer(text_bytes + 1, '\0');
  if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()),
                          kCFStringEncodingUTF8)) {
    return std::nullopt;
  }
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}
