#include "mac_gpu/sources/cf_text.h"

#include <CFStringText.h>

#include <cstddef>
#include <optional>
#include <utility>

#include "mac_gpu/internal_failure.h"

namespace mac_gpu {

namespace {

// What a 128-byte buffer holds besides the terminator.
constexpr std::size_t kMaxTextBytes = 127;

}  // namespace

std::string from_cfstr(CFStringRef string) {
  // The conversion writes only valid UTF-8, so the bytes need no repair.
  std::optional<std::string> text = UTF8FromCFString(string, kMaxTextBytes);
  if (!text) fail("Failed to convert CFString to CString");
  return std::move(*text);
}

AutoCFRelease<CFStringRef> cfstr(std::string_view text) {
  AutoCFRelease<CFStringRef> string(
      CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                              static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false));
  if (!string) fail("Channel name is not UTF-8: " + std::string(text));
  return string;
}

}  // namespace mac_gpu
