// Behaviour the conformance data does not show: the failure kinds, origins as the launcher
// compares them, host forms, and repair of ill-formed input.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/text.h"
#include "url/url.h"

namespace url {
namespace {

struct ErrorCase {
  std::string_view input;
  std::string_view base;  // empty for none
  std::string_view error;
};

TEST(UrlErrors, KindsByName) {
  const ErrorCase cases[] = {
      {"", "", "RelativeUrlWithoutBase"},
      {"/path/only", "", "RelativeUrlWithoutBase"},
      {"x", "data:text/plain,abc", "RelativeUrlWithCannotBeABaseBase"},
      {"?q", "mailto:someone@example.com", "RelativeUrlWithCannotBeABaseBase"},
      {"http://", "", "EmptyHost"},
      {"https://user@/path", "", "EmptyHost"},
      {"http://:80/", "", "EmptyHost"},
      {"https://example.com:65536/", "", "InvalidPort"},
      {"https://example.com:8o/", "", "InvalidPort"},
      {"http://1.2.3.256/", "", "InvalidIpv4Address"},
      {"http://example.09/", "", "InvalidIpv4Address"},
      {"http://[1::2::3]/", "", "InvalidIpv6Address"},
      {"http://[::1/", "", "InvalidIpv6Address"},
      {"http://exa mple.com/", "", "InvalidDomainCharacter"},
      {"http://ex%25ample.com/", "", "InvalidDomainCharacter"},
      {"sc://a<b/", "", "InvalidDomainCharacter"},
      {"https://xn--a.\xC3\xBC/", "", "IdnaError"},  // Punycode for U+0080, which is disallowed
      {"https://\xC2\xAD/", "", "IdnaError"},  // a soft hyphen maps to nothing
      {"https://\xE2\x80\x8D""a.com/", "", "IdnaError"},  // a zero-width joiner out of context
      {"http://%E0%80%80.com/", "", "IdnaError"},  // decodes to an overlong form, which is no UTF-8
      {"http://%C3.com/", "", "IdnaError"},        // decodes to a truncated sequence
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.input);
    std::optional<base::Result<Url, ParseError>> base;
    if (!test_case.base.empty()) {
      base.emplace(parse(test_case.base));
      ASSERT_TRUE(*base);
    }
    const auto result = parse(test_case.input, base ? &**base : nullptr);
    ASSERT_FALSE(result) << result->href();
    EXPECT_EQ(error_name(result.error()), test_case.error);
  }
}

TEST(UrlErrors, EveryKindHasItsOwnName) {
  const std::pair<ParseError, std::string_view> names[] = {
      {ParseError::EmptyHost, "EmptyHost"},
      {ParseError::IdnaError, "IdnaError"},
      {ParseError::InvalidPort, "InvalidPort"},
      {ParseError::InvalidIpv4Address, "InvalidIpv4Address"},
      {ParseError::InvalidIpv6Address, "InvalidIpv6Address"},
      {ParseError::InvalidDomainCharacter, "InvalidDomainCharacter"},
      {ParseError::RelativeUrlWithoutBase, "RelativeUrlWithoutBase"},
      {ParseError::RelativeUrlWithCannotBeABaseBase, "RelativeUrlWithCannotBeABaseBase"},
      {ParseError::Overflow, "Overflow"},
  };
  for (const auto& [kind, name] : names) EXPECT_EQ(error_name(kind), name);
}

TEST(UrlOrigin, AsciiSerialisation) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"HTTPS://WWW.Example.COM/a?b#c", "https://www.example.com"},
      {"https://example.com:443/", "https://example.com"},
      {"http://example.com:80/", "http://example.com"},
      {"https://example.com:8443/x", "https://example.com:8443"},
      {"ws://example.com:443/", "ws://example.com:443"},
      {"ftp://user:pw@files.example.com:21/", "ftp://files.example.com"},
      {"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080"},
      {"http://0x7f.1/", "http://127.0.0.1"},
      {"https://b\xC3\xBC" "cher.example/", "https://xn--bcher-kva.example"},
      {"blob:https://example.com:443/uuid", "https://example.com"},
      {"blob:file:///tmp/x", "null"},
      {"file:///Users/someone/file.txt", "null"},
      {"vexlo://design/abc", "null"},
      {"data:text/plain,hi", "null"},
  };
  for (const auto& [input, origin] : cases) {
    SCOPED_TRACE(input);
    const auto url = parse(input);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->origin(), origin);
  }
}

TEST(UrlHost, EncodedAndInternationalForms) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"http://ex%41mple.com/", "example.com"},
      {"http://%F0%9F%92%A9.example/", "xn--ls8h.example"},
      {"http://\xF0\x9F\x92\xA9.example/", "xn--ls8h.example"},
      {"http://\xEF\xBC\xA5\xEF\xBC\xB8.com/", "ex.com"},            // full-width letters
      {"http://faß.de/", "xn--fa-hia.de"},                          // nontransitional: ß is kept
      {"http://XN--BCHER-KVA.example/", "xn--bcher-kva.example"},  // ACE label, checked and lower-cased
      {"http://example.com./", "example.com."},
      {"http://4294967295/", "255.255.255.255"},
      {"http://0300.0250.1/", "192.168.0.1"},
      {"http://[::ffff:192.0.2.1]/", "[::ffff:c000:201]"},
      {"http://[1:0:0:2:0:0:0:3]/", "[1:0:0:2::3]"},
      {"sc://%C3%A9X/", "%C3%A9X"},  // opaque hosts keep case and encoding
  };
  for (const auto& [input, hostname] : cases) {
    SCOPED_TRACE(input);
    const auto url = parse(input);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->hostname(), hostname);
  }
}

TEST(UrlInput, IllFormedUtf8IsReplaced) {
  // Each maximal ill-formed subpart becomes one U+FFFD, as a browser's decoder reads it.
  const auto url = parse("https://example.com/a\xFF" "b\xE2\x82?q\xED\xA0\x80#f\xC3");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->pathname(), "/a%EF%BF%BDb%EF%BF%BD");
  EXPECT_EQ(url->search(), "?q%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  EXPECT_EQ(url->hash(), "#f%EF%BF%BD");
  EXPECT_FALSE(parse("https://exa\xFFmple.com/"));
}

// Hosts are decoded with it, and the launcher compares query item names decoded.
TEST(PercentDecode, OnlyAPercentWithTwoHexDigitsIsDecoded) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"%41%62", "Ab"},
      {"%4a%4A", "JJ"},
      {"%E2%82%AC", "\xE2\x82\xAC"},
      {"%C3", "\xC3"},  // the bytes come out whether or not they are UTF-8
      {"%00", std::string_view("\0", 1)},
      {"a%41", "aA"},    // the last three bytes
      {"%4", "%4"},
      {"a%", "a%"},
      {"%4G%G4", "%4G%G4"},
      {"%%41", "%A"},
      {"%2541", "%41"},  // decoded once only
      {"+%20+", "+ +"},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(base::percent_decode(text), decoded) << text;
}

TEST(UrlComponents, DeepLinkShape) {
  // The launcher's deep links: a custom scheme whose first path segment reads as a host.
  const auto url = parse("vexlo://design/abc?desktop-link-click-timestamp=1#x");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "vexlo");
  EXPECT_EQ(url->host(), "design");
  EXPECT_EQ(url->pathname(), "/abc");
  EXPECT_EQ(url->search(), "?desktop-link-click-timestamp=1");
  EXPECT_FALSE(url->is_special());

  const auto base = parse("https://u:p@example.com:8080/a/b/c?q#f");
  ASSERT_TRUE(base);
  const auto relative = parse("../d?x", &*base);
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->href(), "https://u:p@example.com:8080/a/d?x");
  EXPECT_EQ(relative->username(), "u");
  EXPECT_EQ(relative->password(), "p");
  EXPECT_EQ(relative->host(), "example.com:8080");
  EXPECT_EQ(relative->port(), "8080");
}

}  // namespace
}  // namespace url
