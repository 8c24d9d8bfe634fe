#include "mac_gpu/sources/cf_text.h"

#include <array>
#include <cstdint>

#include "mac_gpu/internal_failure.h"

namespace mac_gpu {
namespace {

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The code point that starts at `at` and its length in bytes; text from a string conversion is
// valid UTF-8, and anything else counts as one non-space byte.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if ((lead & 0xC0u) == 0x80u) return {0xFFFD, 1};
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (length == 1 || at + length > text.size()) return {lead < 0x80 ? lead : 0xFFFD, 1};
  char32_t code = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
  }
  return {code, length};
}

}  // namespace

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

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto [code, length] = decode_at(text, begin);
    if (!is_unicode_space(code)) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the lead byte of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0u) == 0x80u) --start;
    const auto [code, length] = decode_at(text, start);
    if (length != end - start || !is_unicode_space(code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace mac_gpu
