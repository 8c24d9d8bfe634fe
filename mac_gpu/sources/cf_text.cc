#include "mac_gpu/sources/cf_text.h"

#include <array>

#include "mac_gpu/internal_failure.h"

namespace mac_gpu {

std::string from_cfstr(CFStringRef string) {
  std::array<char, 128> buffer{};
  if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()),
                          kCFStringEncodingUTF8)) {
    fail("Failed to convert CFString to CString");
  }
  // The conversion writes only valid UTF-8, so the bytes need no repair.
  return std::string(buffer.data());
}

AutoCFRelease<CFStringRef> cfstr(std::string_view text) {
  AutoCFRelease<CFStringRef> string(
      CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                              static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false));
  if (!string) fail("Channel name is not UTF-8: " + std::string(text));
  return string;
}

}  // namespace mac_gpu
