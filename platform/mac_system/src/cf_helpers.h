// Linux stand-in only: small CoreFoundation conveniences shared by the IOKit and IOReport
// stand-ins.
#pragma once

#include <AutoCFRelease.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mac_system_standin {

[[nodiscard]] AutoCFRelease<CFStringRef> make_string(std::string_view text);
[[nodiscard]] AutoCFRelease<CFNumberRef> make_int64(std::int64_t value);
// Retains every element.
[[nodiscard]] AutoCFRelease<CFArrayRef> make_array(const std::vector<CFTypeRef>& values);
[[nodiscard]] AutoCFRelease<CFMutableDictionaryRef> make_mutable_dictionary();

// The UTF-8 text of a string, or nothing for NULL or a value of another type.
[[nodiscard]] std::optional<std::string> to_text(CFTypeRef value);
// The key `key` as a string that lives as long as the process (no release needed).
[[nodiscard]] CFStringRef key_string(const char* key);
// The value under `key` when it is of the type `type_id`, else NULL.
[[nodiscard]] CFTypeRef get_typed(CFDictionaryRef dictionary, const char* key, CFTypeID type_id);
// The array under `key`, or NULL when there is none.
[[nodiscard]] CFArrayRef get_array(CFDictionaryRef dictionary, const char* key);
[[nodiscard]] std::int64_t to_int64(CFTypeRef number);

}  // namespace mac_system_standin
