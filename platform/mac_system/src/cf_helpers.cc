// Linux stand-in only: small CoreFoundation conveniences shared by the IOKit and IOReport
// stand-ins.
#include "cf_helpers.h"

#include <CFStringText.h>

namespace mac_system_standin {

// Passes kCFAllocatorNull as the deallocator, so CoreFoundation never frees the bytes of `text`;
// since a NoCopy string may keep pointing at them, `text` has to outlive the returned string.
AutoCFRelease<CFStringRef> make_string(std::string_view text) {
  return AutoCFRelease<CFStringRef>(CFStringCreateWithBytesNoCopy(
      kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
      static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false, kCFAllocatorNull));
}

AutoCFRelease<CFNumberRef> make_int64(std::int64_t value) {
  return AutoCFRelease<CFNumberRef>(
      CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value));
}

AutoCFRelease<CFArrayRef> make_array(const std::vector<CFTypeRef>& values) {
  // CFArrayCreate takes an array of const void*, so the CFTypeRef pointers are copied into one;
  // the objects themselves are not touched.
  std::vector<const void*> elements(values.begin(), values.end());
  // kCFTypeArrayCallBacks retains each element, so callers such as describe_channel may drop their
  // own references once the array exists.
  return AutoCFRelease<CFArrayRef>(CFArrayCreate(kCFAllocatorDefault, elements.data(),
                                                 static_cast<CFIndex>(elements.size()),
                                                 &kCFTypeArrayCallBacks));
}

AutoCFRelease<CFMutableDictionaryRef> make_mutable_dictionary() {
  // Capacity 0 means no size limit; the kCFType callbacks retain keys and values, so a caller can
  // release what it sets right afterwards.
  return AutoCFRelease<CFMutableDictionaryRef>(CFDictionaryCreateMutable(
      kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

std::optional<std::string> to_text(CFTypeRef value) {
  // The type check comes first so that a number or array under a string key yields nothing instead
  // of being read as a string.
  if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return std::nullopt;
  return UTF8FromCFString(static_cast<CFStringRef>(value));
}

CFStringRef key_string(const char* key) { return CFStandInConstantString(key); }

CFTypeRef get_typed(CFDictionaryRef dictionary, const char* key, CFTypeID type_id) {
  if (dictionary == nullptr) return nullptr;
  const CFTypeRef value = CFDictionaryGetValue(dictionary, key_string(key));
  // A value of the wrong type counts as absent, so a non-array state list makes
  // IOReportStateGetCount return -1.
  return value != nullptr && CFGetTypeID(value) == type_id ? value : nullptr;
}

CFArrayRef get_array(CFDictionaryRef dictionary, const char* key) {
  return static_cast<CFArrayRef>(get_typed(dictionary, key, CFArrayGetTypeID()));
}

std::int64_t to_int64(CFTypeRef number) {
  std::int64_t value = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt64Type, &value);
  return value;
}

}  // namespace mac_system_standin
