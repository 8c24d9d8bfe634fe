// Builders for CoreFoundation values in tests. Every result is owned (wrapped in AutoCFRelease).
#pragma once

#include <AutoCFRelease.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace cf_builders {

inline AutoCFRelease<CFStringRef> String(const std::string& text) {
  return AutoCFRelease<CFStringRef>(
      CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8));
}

inline AutoCFRelease<CFNumberRef> Float(double value) {
  return AutoCFRelease<CFNumberRef>(CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value));
}

inline AutoCFRelease<CFNumberRef> Int(std::int32_t value) {
  return AutoCFRelease<CFNumberRef>(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value));
}

// The four tag bytes as the integer CoreText uses for an axis identifier.
inline AutoCFRelease<CFNumberRef> Tag(const char (&tag)[5]) {
  const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[i])); };
  return Int(static_cast<std::int32_t>(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)));
}

inline AutoCFRelease<CFURLRef> FileUrl(const std::string& path) {
  const AutoCFRelease<CFStringRef> text = String(path);
  return AutoCFRelease<CFURLRef>(
      CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text.get(), kCFURLPOSIXPathStyle, false));
}

// Entries with a null key or value are left out, so optional attributes can be written inline.
inline AutoCFRelease<CFDictionaryRef> Dictionary(
    std::initializer_list<std::pair<CFTypeRef, CFTypeRef>> entries) {
  std::vector<const void*> keys;
  std::vector<const void*> values;
  for (const auto& [key, value] : entries) {
    if (key == nullptr || value == nullptr) continue;
    keys.push_back(key);
    values.push_back(value);
  }
  return AutoCFRelease<CFDictionaryRef>(
      CFDictionaryCreate(kCFAllocatorDefault, keys.data(), values.data(),
                         static_cast<CFIndex>(keys.size()), &kCFTypeDictionaryKeyCallBacks,
                         &kCFTypeDictionaryValueCallBacks));
}

// Null elements are kept.
inline AutoCFRelease<CFArrayRef> Array(const std::vector<CFTypeRef>& elements) {
  std::vector<const void*> values(elements.begin(), elements.end());
  return AutoCFRelease<CFArrayRef>(CFArrayCreate(kCFAllocatorDefault, values.data(),
                                                 static_cast<CFIndex>(values.size()),
                                                 &kCFTypeArrayCallBacks));
}

}  // namespace cf_builders
