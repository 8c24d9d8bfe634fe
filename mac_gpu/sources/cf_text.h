// Text crossing between CoreFoundation strings and UTF-8.
#pragma once

#include <AutoCFRelease.h>
#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <string_view>

namespace mac_gpu {

// The UTF-8 text of a (non-null) string. Names and labels here are short; one that needs more
// than 127 bytes is an internal failure "Failed to convert CFString to CString".
[[nodiscard]] std::string from_cfstr(CFStringRef string);

// A string over the bytes of `text` without copying them, so `text` must outlive it. An internal
// failure when `text` is not UTF-8.
[[nodiscard]] AutoCFRelease<CFStringRef> cfstr_no_copy(std::string_view text);

// `text` without Unicode white space at either end.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);

}  // namespace mac_gpu
