// UTS #46 processing of hosts: the Unicode consortium's IdnaTestV2 cases
// (tests/testdata/idna/IdnaTestV2.json), the changes of UTS #46 for Unicode 16 one by one, that
// every table is Unicode 17, long hosts, and Punycode on its own.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <optional>
#include <string>
#include <string_view>

#include "url/punycode.h"
#include "url/url.h"

namespace url {
namespace {

// The hostname of https://DOMAIN/x, or nullopt when it does not parse.
std::optional<std::string> host_of(std::string_view domain) {
  const auto parsed = parse("https://" + std::string(domain) + "/x");
  if (!parsed) return std::nullopt;
  return std::string(parsed->hostname());
}

// The data holds lone surrogates as JSON escapes; a URL given to a browser turns each into
// U+FFFD, and simdjson would reject them, so they become U+FFFD here.
std::string with_lone_surrogates_replaced(std::string json) {
  const auto escape_at = [&](std::size_t i, unsigned low, unsigned high) {
    if (i + 6 > json.size() || json[i] != '\\' || json[i + 1] != 'u') return false;
    const unsigned value = static_cast<unsigned>(std::stoul(json.substr(i + 2, 4), nullptr, 16));
    return value >= low && value <= high;
  };
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\') continue;
    if (escape_at(i, 0xD800, 0xDBFF) && escape_at(i + 6, 0xDC00, 0xDFFF)) {
      i += 11;
    } else if (escape_at(i, 0xD800, 0xDFFF)) {
      json.replace(i + 2, 4, "FFFD");
      i += 5;
    } else {
      ++i;  // the escaped character, which may itself be a backslash
    }
  }
  return json;
}

TEST(IdnaTestV2, EveryCaseMatches) {
  simdjson::padded_string raw;
  ASSERT_EQ(simdjson::padded_string::load(VEXLO_IDNATEST_PATH).get(raw), simdjson::SUCCESS) << VEXLO_IDNATEST_PATH;
  const std::string json = with_lone_surrogates_replaced(std::string(raw.data(), raw.size()));
  simdjson::dom::parser parser;
  simdjson::dom::array cases;
  ASSERT_EQ(parser.parse(json).get_array().get(cases), simdjson::SUCCESS) << VEXLO_IDNATEST_PATH;
  std::size_t checked = 0;
  for (const simdjson::dom::element item : cases) {
    simdjson::dom::object test_case;
    if (item.get_object().get(test_case) != simdjson::SUCCESS) continue;  // a comment
    std::string_view input;
    ASSERT_EQ(test_case["input"].get_string().get(input), simdjson::SUCCESS);
    std::optional<std::string_view> output;
    std::string_view text;
    if (test_case["output"].get_string().get(text) == simdjson::SUCCESS) output = text;

    if (input.empty()) continue;  // "https:///x" would take "x" for the host, as in the WPT
    const auto host = host_of(input);
    if (output) {
      EXPECT_EQ(host, std::optional<std::string>(*output)) << "input \"" << input << "\"";
    } else {
      EXPECT_EQ(host, std::nullopt) << "input \"" << input << "\" should fail";
    }
    ++checked;
  }
  EXPECT_GT(checked, 2000U);
}

struct HostCase {
  const char* why;
  std::string_view domain;
  std::optional<std::string_view> host;  // nullopt: the URL must not parse
};

// What changed with UTS #46 for Unicode 16 (revision 33) and what older IDNA data answers
// differently; each row names its cause.
TEST(Idna, UnicodeSixteenChanges) {
  const HostCase cases[] = {
      {"capital sharp s maps to sharp s", "\xE1\xBA\x9E.de", "xn--zca.de"},
      {"U+04C0 maps to U+04CF", "\xD3\x80.example", "xn--s5a.example"},
      {"Hangul filler U+3164 is ignored", "a\xE3\x85\xA4" "b.example", "ab.example"},
      {"Khmer vowel inherent U+17B4 is ignored", "a\xE1\x9E\xB4" "b.example", "ab.example"},
      // "xn--" labels are checked only in domains that are not all ASCII; ASCII is only lower-cased.
      {"an ASCII domain keeps even an invalid ACE label", "a.b.c.XN--pokxncvks", "a.b.c.xn--pokxncvks"},
      {"an ACE label that decodes to a mapped code point (U+3253) is an error", "\xC3\xBC.xn--pokxncvks",
       std::nullopt},
      {"an ACE label is lower-cased and kept", "\xC3\xBC.XN--LS8H", "xn--tda.xn--ls8h"},
      {"\"xn--\" with nothing after it is an error", "\xC3\xBC.xn--", std::nullopt},
      {"an ACE label decoding to ASCII only is an error", "\xC3\xBC.xn--abc-", std::nullopt},
      {"an ACE label must be ASCII", "xn--\xC3\xBC.example", std::nullopt},
      {"invalid Punycode is an error", "\xC3\xBC.xn--ab-", std::nullopt},
      {"a \"-\" right after \"xn--\" is no delimiter but a bad digit", "\xC3\xBC.xn---tda", std::nullopt},
      {"an ACE label must decode to NFC", "\xC3\xBC.xn--a-ecp", std::nullopt},
      {"an ACE label decoding to valid code points is kept", "\xC3\xBC.xn--0ca", "xn--tda.xn--0ca"},
      {"an ACE label decoding to an upper-case letter is an error", "\xC3\xBC.xn--7ba", std::nullopt},
      {"hyphens are not checked", "-a-.ab--c.example", "-a-.ab--c.example"},
      {"a label must not start with a combining mark", "\xCC\x81" "a.example", std::nullopt},
      {"a zero-width non-joiner after a virama is allowed", "\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8C.example",
       "xn--11b6iv14e.example"},
      {"an RTL label may not end in a left-to-right character", "\xD7\x90" "a.example", std::nullopt},
      {"a bidi domain rejects a label starting with a digit", "1a.\xD7\x90", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host_of(c.domain), c.host ? std::optional<std::string>(*c.host) : std::nullopt) << c.why;
  }
}

// Every table comes from Unicode 17: the mapping (letters of Unicode 18 are disallowed), bidi
// classes and general categories (letters and marks new in 17 are seen for what they are).
TEST(Idna, EveryTableIsUnicodeSeventeen) {
  const HostCase cases[] = {
      {"a letter new in Unicode 17 is valid", "\xE0\xB1\x9C.example", "xn--0qc.example"},
      {"a right-to-left letter new in Unicode 17 makes the domain bidi", "p\xF0\x90\xA5\x82", std::nullopt},
      {"a mark new in Unicode 17 may not start a label", "\xE1\xAB\x8F" "a.example", std::nullopt},
      {"a letter new in Unicode 18 is disallowed", "\xD5\x98.example", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host_of(c.domain), c.host ? std::optional<std::string>(*c.host) : std::nullopt) << c.why;
  }
}

// Long runs of marks are put in canonical order by counting rather than by swapping: the order
// they come in must not matter, and the result must be the one already in NFC.
TEST(Idna, LongRunsOfMarksNormalise) {
  std::string acute_below_first = "a";
  std::string acute_first = "a";
  std::string composed = "\xC3\xA1";  // a with acute, then what does not compose with it
  for (int i = 0; i < 40; ++i) {
    acute_below_first += "\xCC\x96\xCC\x81";  // U+0316 (class 220), U+0301 (class 230)
    acute_first += "\xCC\x81\xCC\x96";
    composed += "\xCC\x96";
  }
  for (int i = 0; i < 39; ++i) composed += "\xCC\x81";
  const auto expected = host_of(composed);
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(host_of(acute_below_first), expected);
  EXPECT_EQ(host_of(acute_first), expected);
  const auto decoded = detail::punycode_decode(std::string_view(*expected).substr(4));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->size(), 80U);
  EXPECT_EQ(decoded->front(), U'\u00E1');
}

TEST(Punycode, RoundTripsAndRejects) {
  const std::pair<std::u32string_view, std::string_view> round_trips[] = {
      {U"b\u00FCcher", "bcher-kva"},
      {U"\U0001F4A9", "ls8h"},
      {U"\u4F8B\u5B50", "fsqu00a"},
      {U"\u043F\u0440\u0438\u043C\u0435\u0440", "e1afmkfd"},
      {U"-\u00FC", "--eha"},  // the "-" of the basic code points, then the delimiter
  };
  for (const auto& [text, ascii] : round_trips) {
    std::string encoded;
    ASSERT_TRUE(detail::punycode_encode(text, encoded));
    EXPECT_EQ(encoded, ascii);
    EXPECT_EQ(detail::punycode_decode(ascii), std::u32string(text)) << ascii;
  }
  // "-tda": a "-" at the start is no delimiter, so it is read as a digit, which it is not.
  for (const std::string_view bad : {"99999999999999", "\xC3\xBC-kva", "bcher-kv!", "zzzzzzzzzzzzzzzzzzzzzzzzzz", "-tda", "-"}) {
    EXPECT_EQ(detail::punycode_decode(bad), std::nullopt) << bad;
  }
}

// A label far longer than any DNS label, with many distinct code points: both directions count
// code points by position rather than walking the label once per code point, and must still
// give RFC 3492's encoding (this one is from the punycode package that tr46 uses).
TEST(Punycode, LongLabelWithManyCodePoints) {
  std::u32string label;
  for (char32_t i = 0; i < 120; ++i) label.push_back(i % 5 == 0 ? U'a' + i % 26 : U'\u4E00' + (i * 7919) % 300);
  const std::string_view ascii =
      "afkpuzejotydinsxchmrwbgl-h781b3b8c9cudxdwdzd1d4d3d6d8dseqeteveye0eze1e4e6e9e6eofpftfufyfufyfzf3f4f8f9f8f9fpgqgugv"
      "gzg0g4gzg3g4g7g9gnhphshuhxhshvhxh0h2h5h7hkimipiriuioiritiwivrupzp4p9pjqoqtqyq3q8qirnrsrxr2r7rhsmsrsws1s6sgt";
  std::string encoded;
  ASSERT_TRUE(detail::punycode_encode(label, encoded));
  EXPECT_EQ(encoded, ascii);
  EXPECT_EQ(detail::punycode_decode(ascii), label);
}

}  // namespace
}  // namespace url
