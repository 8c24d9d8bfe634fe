// Linux stand-in for CoreFoundation: strings, held as UTF-16 like the real ones.
#include <CoreFoundation/CFString.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "object.h"

namespace cf_standin {
namespace {

// Equality compares UTF-16 code units one by one, with no normalisation.
struct StringObject final : Object {
  static constexpr CFTypeID kTypeID = kStringTypeID;
  explicit StringObject(std::u16string text) : Object(kTypeID), units(std::move(text)) {}
  [[nodiscard]] bool Equals(const Object& other) const override {
    return units == static_cast<const StringObject&>(other).units;
  }
  std::u16string units;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes) {
  std::u16string units;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // The lead byte fixes the sequence length. C0, C1 and F5 to FF fall to the rejecting branch,
    // and `minimum` catches the remaining overlong forms.
    if (lead < 0x80) {
      code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      code = lead & 0x1Fu;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      code = lead & 0x0Fu;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      code = lead & 0x07u;
      minimum = 0x10000;
    } else {
      return std::nullopt;
    }
    // The remaining count includes the lead byte, so "\xE2\x82" at the end (2 left, 2 extra
    // needed) is rejected as truncated.
    if (bytes.size() - i <= extra) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0u) != 0x80u) return std::nullopt;
      code = (code << 6) | (next & 0x3Fu);
    }
    // For example, E0 80 80 decodes to 0, below 0x800, and ED A0 80 decodes to the surrogate D800;
    // both are rejected.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;
    }
    base::append_utf16(units, code);
    i += extra + 1;
  }
  return units;
}

// Fails on an unpaired surrogate, which has no UTF-8 form.
std::optional<std::string> EncodeUtf8(const std::u16string& units) {
  std::string bytes;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t code = units[i];
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
        return std::nullopt;
      }
      // A high surrogate absorbs the following low one. D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600, and ++i skips the low unit.
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00u);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return std::nullopt;
    }
    // The byte count follows the code point's range: 1 byte below 0x80, 2 below 0x800, 3 below
    // 0x10000, otherwise 4.
    if (code < 0x80) {
      bytes.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (code >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (code >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return bytes;
}

// Only ASCII and UTF-8 are handled; every other encoding yields nullopt, so callers return NULL or
// false. ASCII widens each byte to one unit.
std::optional<std::u16string> Decode(std::string_view bytes, CFStringEncoding encoding) {
  if (encoding == kCFStringEncodingASCII) {
    for (const char byte : bytes) {
      if (static_cast<unsigned char>(byte) >= 0x80) return std::nullopt;
    }
    return std::u16string(bytes.begin(), bytes.end());
  }
  if (encoding == kCFStringEncodingUTF8) return DecodeUtf8(bytes);
  return std::nullopt;
}

std::optional<std::string> Encode(const std::u16string& units, CFStringEncoding encoding) {
  if (encoding == kCFStringEncodingASCII) {
    std::string bytes;
    for (const char16_t unit : units) {
      if (unit >= 0x80) return std::nullopt;
      bytes.push_back(static_cast<char>(unit));
    }
    return bytes;
  }
  if (encoding == kCFStringEncodingUTF8) return EncodeUtf8(units);
  return std::nullopt;
}

}  // namespace
}  // namespace cf_standin

using cf_standin::As;
using cf_standin::StringObject;

CFTypeID CFStringGetTypeID() { return cf_standin::kStringTypeID; }

// The text is read up to its first NUL. Undecodable text gives NULL.
CFStringRef CFStringCreateWithCString(CFAllocatorRef /*allocator*/, const char* text,
                                      CFStringEncoding encoding) {
  if (text == nullptr) return nullptr;
  std::optional<std::u16string> units = cf_standin::Decode(text, encoding);
  if (!units) return nullptr;
  return cf_standin::ToRef<CFStringRef>(new StringObject(std::move(*units)));
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex buffer_size,
                           CFStringEncoding encoding) {
  const std::optional<std::string> bytes = cf_standin::Encode(As<StringObject>(string).units, encoding);
  // Fails without writing when encoding fails or the buffer cannot hold the bytes plus a NUL; 5
  // bytes need a buffer_size of at least 6.
  if (!bytes || buffer == nullptr || buffer_size < 1 ||
      bytes->size() >= static_cast<std::size_t>(buffer_size)) {
    return false;
  }
  std::memcpy(buffer, bytes->data(), bytes->size());
  buffer[bytes->size()] = '\0';
  return true;
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef /*allocator*/, const UInt8* bytes,
                                    CFIndex byte_count, CFStringEncoding encoding,
                                    Boolean is_external_representation) {
  // The external representation would allow a byte-order mark; no caller here uses it.
  if (is_external_representation || byte_count < 0 || (byte_count > 0 && bytes == nullptr)) {
    return nullptr;
  }
  // The explicit length keeps embedded NULs. A byte_count of 0 with NULL bytes gives an empty
  // string.
  const std::string_view text(reinterpret_cast<const char*>(bytes),
                              static_cast<std::size_t>(byte_count));
  std::optional<std::u16string> units = cf_standin::Decode(text, encoding);
  if (!units) return nullptr;
  return cf_standin::ToRef<CFStringRef>(new StringObject(std::move(*units)));
}

CFStringRef CFStringCreateWithBytesNoCopy(CFAllocatorRef allocator, const UInt8* bytes,
                                          CFIndex byte_count, CFStringEncoding encoding,
                                          Boolean is_external_representation,
                                          CFAllocatorRef /*contents_deallocator*/) {
  // The bytes are decoded into a new object, so they stay the caller's, and contents_deallocator
  // is never called.
  return CFStringCreateWithBytes(allocator, bytes, byte_count, encoding,
                                 is_external_representation);
}

CFIndex CFStringGetLength(CFStringRef string) {
  // Counts UTF-16 units, so U+1F600 has length 2.
  return static_cast<CFIndex>(As<StringObject>(string).units.size());
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  if (length < 0) return kCFNotFound;
  if (encoding == kCFStringEncodingASCII) return length;
  // 3 bytes per unit is enough: a BMP character takes at most 3 bytes, and a surrogate pair (2
  // units) takes 4. The terminating NUL is not counted.
  if (encoding == kCFStringEncodingUTF8) return length * 3;
  return kCFNotFound;
}

Boolean CFStringHasPrefix(CFStringRef string, CFStringRef prefix) {
  // An empty prefix always matches.
  return As<StringObject>(string).units.starts_with(As<StringObject>(prefix).units);
}

CFStringRef CFStandInConstantString(const char* text) {
  // Interned so that equal literals give one object, as the real constant strings do. The table
  // is never destroyed: constant strings must outlive every static that uses them.
  static auto* const table = new std::map<std::string, const StringObject*, std::less<>>();
  static auto* const lock = new std::mutex();
  // The lock covers both the lookup and the insert, so two threads passing the same text get one
  // object.
  const std::scoped_lock guard(*lock);
  // The transparent comparator lets find take a string_view without building a std::string.
  if (const auto found = table->find(std::string_view(text)); found != table->end()) {
    return cf_standin::ToRef<CFStringRef>(found->second);
  }
  std::optional<std::u16string> units = cf_standin::DecodeUtf8(text);
  // Unlike the create functions, bad text here faults rather than returning NULL.
  if (!units) cf_standin::Fault("CFSTR with text that is not UTF-8");
  auto* object = new StringObject(std::move(*units));
  object->immortal = true;
  table->emplace(text, object);
  return cf_standin::ToRef<CFStringRef>(object);
}
