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

[[nodiscard]] AutoCFRelease<CFStringRef> MakeString(std::string_view text);
[[nodiscard]] AutoCFRelease<CFNumberRef> MakeInt64(std::int64_t value);
// Retains every element.
[[nodiscard]] AutoCFRelease<CFArrayRef> MakeArray(const std::vector<CFTypeRef>& values);
[[nodiscard]] AutoCFRelease<CFMutableDictionaryRef> MakeMutableDictionary();

// The UTF-8 text of a string, or nothing for NULL or a value of another type.
[[nodiscard]] std::optional<std::string> ToText(CFTypeRef value);
// The value under `key` when it is of the type `type_id`, else NULL.
[[nodiscard]] CFTypeRef GetTyped(CFDictionaryRef dictionary, const char* key, CFTypeID type_id);
[[nodiscard]] std::int64_t ToInt64(CFTypeRef number);

}  // namespace mac_system_standin
