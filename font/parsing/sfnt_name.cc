#include "parsing/sfnt_name.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "base/utf8.h"
#include "parsing/sfnt_name_tables.h"

namespace bindings {
namespace {

std::optional<Charset> CharsetOf(FT_UShort platform_id, FT_UShort encoding_id) {
  for (const FcFtEncodingEntry& entry : fcFtEncoding) {
    if (entry.platform_id == platform_id &&
        (entry.encoding_id == kAnyEncoding || entry.encoding_id == encoding_id)) {
      return entry.charset;
    }
  }
  return std::nullopt;
}

// Many old Japanese fonts store Shift-JIS names under the Mac Roman encoding with language 0;
// such text is mostly bytes with the top bit set, which real Mac Roman names rarely are.
bool LooksLikeShiftJis(std::span<const FT_Byte> bytes) {
  std::size_t high = 0;
  for (const FT_Byte byte : bytes) {
    if ((byte & 0x80) != 0) ++high;
  }
  const std::size_t low = bytes.size() - high;
  return 2 * high > low;
}

std::optional<Charset> MacintoshCharset(FT_UShort language_id, std::span<const FT_Byte> bytes) {
  if (language_id == 0) {
    return LooksLikeShiftJis(bytes) ? Charset::kSjis : Charset::kMacintosh;
  }
  if (language_id >= 0x100) {
    for (const FcMacRomanFakeEntry& entry : fcMacRomanFake) {
      if (entry.language_id == language_id) return entry.charset;
    }
    return std::nullopt;
  }
  return Charset::kMacintosh;
}

// A lone low surrogate passes through as a code point of its own, in the three-byte form that
// strict UTF-8 (and so base::append_utf8) refuses: the name is then turned away later as not UTF-8,
// rather than kept with a replacement character. Only a high surrogate must be paired.
std::optional<std::string> DecodeUtf16Be(std::span<const FT_Byte> bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  const auto unit_at = [&](std::size_t i) -> char32_t {
    return static_cast<char32_t>(bytes[i] << 8 | bytes[i + 1]);
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t code = unit_at(i);
    if ((bytes[i] & ~3u) == 0xD8) {
      if (i + 2 >= bytes.size() || (bytes[i + 2] & ~3u) != 0xDC) return std::nullopt;
      code = 0x10000 + (((code & 0x3FF) << 10) | (unit_at(i + 2) & 0x3FF));
      i += 2;
    } else if ((bytes[i] & ~3u) == 0xDC) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
      continue;
    }
    base::append_utf8(out, code);
  }
  return out;
}

std::string DecodeLatin1(std::span<const FT_Byte> bytes) {
  std::string out;
  for (const FT_Byte byte : bytes) base::append_utf8(out, byte);
  return out;
}

std::string DecodeMacRoman(std::span<const FT_Byte> bytes) {
  std::string out;
  for (const FT_Byte byte : bytes) {
    base::append_utf8(out, byte < 0x80 ? byte : fcMacRomanNonASCIIToUnicode[byte - 0x80u]);
  }
  return out;
}

std::optional<std::string> Transcode(const FT_SfntName& record) {
  const std::span<const FT_Byte> bytes(record.string, record.string == nullptr ? 0 : record.string_len);
  std::optional<Charset> charset = CharsetOf(record.platform_id, record.encoding_id);
  if (charset == Charset::kMacintosh) {
    charset = MacintoshCharset(record.language_id, bytes);
  }
  if (!charset) return std::nullopt;
  switch (*charset) {
    case Charset::kUtf16Be:
      return DecodeUtf16Be(bytes);
    case Charset::kAscii:
    case Charset::kIso8859_1:
      return DecodeLatin1(bytes);
    case Charset::kMacintosh:
      return DecodeMacRoman(bytes);
    case Charset::kSjis:
    case Charset::kSjisWin:
    case Charset::kGb2312:
    case Charset::kBig5:
    case Charset::kWansung:
    case Charset::kJohab:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

char* FcSfntNameTranscode(const FT_SfntName* record) {
  if (record == nullptr) return nullptr;
  try {
    const std::optional<std::string> text = Transcode(*record);
    if (!text) return nullptr;
    auto* out = static_cast<char*>(std::malloc(text->size() + 1));
    if (out == nullptr) return nullptr;
    std::memcpy(out, text->c_str(), text->size() + 1);
    return out;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace bindings
