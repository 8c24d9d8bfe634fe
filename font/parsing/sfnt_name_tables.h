// The tables FcSfntNameTranscode decodes with.
#pragma once

#include <array>
#include <cstdint>

namespace bindings {

enum class Charset : std::uint8_t {
  kUtf16Be,    // "UTF-16BE"
  kMacintosh,  // "MACINTOSH" (Mac OS Roman)
  kSjis,       // "SJIS"
  kSjisWin,    // "SJIS-WIN"
  kGb2312,     // "GB2312"
  kBig5,       // "BIG-5"
  kWansung,    // "Wansung"
  kJohab,      // "Johab"
  kAscii,      // "ASCII"
  kIso8859_1,  // "ISO-8859-1"
};

inline constexpr std::uint16_t kAnyEncoding = 0xFFFF;

struct FcFtEncodingEntry {
  std::uint16_t platform_id;
  std::uint16_t encoding_id;  // kAnyEncoding matches every encoding of the platform
  Charset charset;
};

// Character set by (platform, encoding); pairs not listed have none.
inline constexpr std::array<FcFtEncodingEntry, 14> fcFtEncoding = {{
    {0, kAnyEncoding, Charset::kUtf16Be},
    {1, 0, Charset::kMacintosh},
    {1, 1, Charset::kSjis},
    {3, 0, Charset::kUtf16Be},
    {3, 1, Charset::kUtf16Be},
    {3, 2, Charset::kSjisWin},
    {3, 3, Charset::kGb2312},
    {3, 4, Charset::kBig5},
    {3, 5, Charset::kWansung},
    {3, 6, Charset::kJohab},
    {3, 10, Charset::kUtf16Be},
    {2, 0, Charset::kAscii},
    {2, 1, Charset::kUtf16Be},
    {2, 2, Charset::kIso8859_1},
}};

struct FcMacRomanFakeEntry {
  std::uint16_t language_id;
  Charset charset;
};

// Macintosh-platform records that carry a Windows language ID (0x100 and above) instead of a
// Macintosh one; other such languages have no character set.
inline constexpr std::array<FcMacRomanFakeEntry, 2> fcMacRomanFake = {{
    {0x411, Charset::kSjisWin},  // Japanese
    {0x409, Charset::kAscii},    // English (United States)
}};

// Unicode values of the Mac OS Roman bytes 0x80..0xFF, Apple's published mapping (with the euro
// sign at 0xDB and the Apple logo, a private-use character, at 0xF0).
inline constexpr std::array<std::uint16_t, 128> fcMacRomanNonASCIIToUnicode = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

}  // namespace bindings
