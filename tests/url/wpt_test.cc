// Runs every case of the web-platform-tests URL data (tests/testdata/wpt/urltestdata.json).
#include <gtest/gtest.h>
#include <simdjson.h>

#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace url {
namespace {

// Each C0 control byte and DEL becomes "\x" plus two upper-case hex digits, so a trace shows an
// input holding tabs or line breaks on one line; every other byte, non-ASCII included, passes
// through as it is.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      // High nibble, then low: byte 0x1B gives kHex[1] and kHex[0xB], so "\x1B".
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Nullopt both when the key is absent and when its value is no string, as with a null base.
std::optional<std::string_view> string_field(simdjson::dom::object object, std::string_view key) {
  std::string_view value;
  if (object[key].get_string().get(value) != simdjson::SUCCESS) return std::nullopt;
  return value;
}

// Empty when the parse matches the case, otherwise what differs.
std::string mismatch(simdjson::dom::object expected, const base::Result<Url, ParseError>& result) {
  bool failure = false;
  // A case marked as a failure passes on any error kind, and none of its other fields is compared.
  if (expected["failure"].get_bool().get(failure) == simdjson::SUCCESS && failure) {
    return result ? "parsed as " + std::string(result->href()) + " but should fail" : "";
  }
  if (!result) return "failed with " + std::string(error_name(result.error()));

  const Url& url = *result;
  const std::pair<std::string_view, std::string> actual[] = {
      {"href", std::string(url.href())},         {"origin", url.origin()},
      {"protocol", std::string(url.protocol())}, {"username", std::string(url.username())},
      {"password", std::string(url.password())}, {"host", std::string(url.host())},
      {"hostname", std::string(url.hostname())}, {"port", std::string(url.port())},
      {"pathname", std::string(url.pathname())}, {"search", std::string(url.search())},
      {"hash", std::string(url.hash())},
  };
  std::string differences;
  for (const auto& [key, value] : actual) {
    const auto want = string_field(expected, key);
    if (!want) {
      // Only "origin" may be left out of a case; any other absent field is reported as a
      // difference.
      if (key != "origin") differences += std::string(key) + " missing in the data; ";
      continue;
    }
    // Differences are gathered with "; " between them, so one failure message names every field
    // that disagrees.
    if (*want != value) differences += std::string(key) + ": got \"" + value + "\", want \"" + std::string(*want) + "\"; ";
  }
  return differences;
}

TEST(WptUrlTestData, EveryCaseMatches) {
  simdjson::dom::parser parser;
  simdjson::dom::array cases;
  ASSERT_EQ(parser.load(VEXLO_URLTESTDATA_PATH).get_array().get(cases), simdjson::SUCCESS) << VEXLO_URLTESTDATA_PATH;

  std::size_t checked = 0;
  for (const simdjson::dom::element item : cases) {
    simdjson::dom::object test_case;
    if (item.get_object().get(test_case) != simdjson::SUCCESS) continue;  // a comment
    const auto input = string_field(test_case, "input");
    ASSERT_TRUE(input.has_value());
    const auto base_text = string_field(test_case, "base");
    SCOPED_TRACE("input \"" + escaped(*input) + "\" base " + (base_text ? "\"" + escaped(*base_text) + "\"" : "null"));

    std::optional<base::Result<Url, ParseError>> base;
    if (base_text) base.emplace(parse(*base_text));
    // Null both without a base and with a base that failed; the next statement tells these apart.
    const Url* base_url = base && *base ? &**base : nullptr;
    // A base that does not parse makes the case a failure, as with `new URL(input, base)`.
    const auto result = base && !*base ? base::Result<Url, ParseError>(base::unexpected(base->error())) : parse(*input, base_url);

    const std::string differences = mismatch(test_case, result);
    EXPECT_TRUE(differences.empty()) << differences;
    ++checked;
  }
  // Keeps a data file that loads but holds only comments from passing.
  EXPECT_GT(checked, 0U);
}

}  // namespace
}  // namespace url
