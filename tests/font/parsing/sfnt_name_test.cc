/*
 * Checks how FcSfntNameTranscode turns a name record's bytes into UTF-8 according to its platform,
 * encoding and language IDs. Transcode builds a record from each table row. It copies the bytes
 * into a vector that outlives the call, and it maps a null result to an empty optional so that
 * undecodable records compare with the expected nullopt.
 */
#include "parsing/sfnt_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TranscodeCase {
  const char* label;
  FT_UShort platform_id;
  FT_UShort encoding_id;
  FT_UShort language_id;
  // Rows that hold zero bytes use the s suffix, since a plain literal would end at the first NUL.
  std::string bytes;
  std::optional<std::string> expected;  // nothing: the record cannot be decoded
};

std::optional<std::string> Transcode(const TranscodeCase& c) {
  std::vector<FT_Byte> bytes(c.bytes.begin(), c.bytes.end());
  FT_SfntName record{};
  record.platform_id = c.platform_id;
  record.encoding_id = c.encoding_id;
  record.language_id = c.language_id;
  record.name_id = 1;
  // An empty row gets a null string pointer with length zero, and the empty UTF-16 case still
  // expects an empty string back rather than a failure.
  record.string = bytes.empty() ? nullptr : bytes.data();
  record.string_len = static_cast<FT_UInt>(bytes.size());
  // The transcoder's result is freed with std::free once the copy into std::string is made, or at
  // once if it is null.
  const std::unique_ptr<char, decltype(&std::free)> text(bindings::FcSfntNameTranscode(&record),
                                                          &std::free);
  if (!text) return std::nullopt;
  return std::string(text.get());
}

TEST(FcSfntNameTranscode, DecodesByPlatformEncodingAndLanguage) {
  using std::string_literals::operator""s;
  // UTF-16 needs whole two-byte units, so the three-byte odd-length row fails. A high surrogate
  // must be followed by a low one. Such a pair gives one four-byte UTF-8 sequence, and a lone low
  // surrogate is encoded as it stands. For the Mac heuristic, four bytes with two high is more
  // than a third and counts as Shift-JIS, which yields null. Three bytes with one high is exactly
  // a third and stays Mac Roman.
  const TranscodeCase cases[] = {
      // UTF-16BE: Windows Unicode, Unicode platform with any encoding, ISO 10646.
      {"windows utf-16", 3, 1, 0x409, "\0A\0c\0m\0e"s, "Acme"},
      {"two- and three-byte forms", 3, 1, 0x409, "\0\xE9\x20\xAC"s, "\xC3\xA9\xE2\x82\xAC"},
      {"surrogate pair", 3, 10, 0x409, "\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80"},
      {"unicode platform, any encoding", 0, 5, 0, "\0A"s, "A"},
      {"iso 10646", 2, 1, 0, "\0A"s, "A"},
      {"empty utf-16", 0, 3, 0, "", ""},
      {"lone low surrogate passes", 3, 1, 0x409, "\xDC\x00"s, "\xED\xB0\x80"},
      {"odd length", 3, 1, 0x409, "\0A\0"s, std::nullopt},
      {"trailing high surrogate", 3, 1, 0x409, "\0A\xD8\x3D"s, std::nullopt},
      {"high surrogate before a plain unit", 3, 1, 0x409, "\xD8\x3D\0A"s, std::nullopt},
      // Mac OS Roman, with Apple's euro sign and logo.
      {"mac roman", 1, 0, 0, "Caf\x8E", "Caf\xC3\xA9"},
      {"mac roman 0xDB", 1, 0, 0, "Euro \xDB", "Euro \xE2\x82\xAC"},
      {"mac roman 0xF0", 1, 0, 0, "Apple \xF0", "Apple \xEF\xA3\xBF"},
      {"mac language 1 stays roman", 1, 0, 1, "\x8E", "\xC3\xA9"},
      // Language 0 with more than a third high bytes is taken for Shift-JIS.
      {"mac shift-jis heuristic", 1, 0, 0, "\x83\x41\x83\x4E", std::nullopt},
      {"mac one third high is roman", 1, 0, 0, "A\x8E" "B", "A\xC3\xA9" "B"},
      // Windows language IDs on the Macintosh platform.
      {"mac with 0x409 is ascii", 1, 0, 0x409, "Caf\xE9", "Caf\xC3\xA9"},
      {"mac with 0x411 is sjis-win", 1, 0, 0x411, "Acme", std::nullopt},
      {"mac with another windows language", 1, 0, 0x40C, "Acme", std::nullopt},
      {"mac japanese encoding", 1, 1, 0, "Acme", std::nullopt},
      // Single-byte ISO sets: every high byte is its own code point.
      {"iso ascii", 2, 0, 0, "\xE9", "\xC3\xA9"},
      {"iso 8859-1", 2, 2, 0, "\xFF", "\xC3\xBF"},
      // Sets that are recognised but not decoded, and pairs without a set.
      {"windows sjis", 3, 2, 0x411, "Acme", std::nullopt},
      {"windows gb2312", 3, 3, 0x804, "Acme", std::nullopt},
      {"windows big5", 3, 4, 0x404, "Acme", std::nullopt},
      {"windows wansung", 3, 5, 0x412, "Acme", std::nullopt},
      {"windows johab", 3, 6, 0x412, "Acme", std::nullopt},
      {"windows encoding 7", 3, 7, 0x409, "\0A"s, std::nullopt},
      {"mac encoding 2", 1, 2, 0, "Acme", std::nullopt},
      {"custom platform", 4, 0, 0, "Acme", std::nullopt},
  };
  for (const TranscodeCase& c : cases) {
    // Labels any failure with the row that produced it.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Transcode(c), c.expected);
  }
}

TEST(FcSfntNameTranscode, NullRecordGivesNull) {
  EXPECT_EQ(bindings::FcSfntNameTranscode(nullptr), nullptr);
}

}  // namespace
