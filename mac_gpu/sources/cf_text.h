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

// A string holding its own copy of `text`. IOReport may keep a name it was handed (inside a
// channel description or subscription) after the call returns, so nothing here lends it bytes
// that a caller could free first. An internal failure when `text` is not UTF-8.
[[nodiscard]] AutoCFRelease<CFStringRef> cfstr(std::string_view text);

}  // namespace mac_gpu
