/*
 * Tests the URL parsing, query splitting and query rebuilding of the NSURL and NSURLComponents
 * types in foundation. form_decode models how a web page's URLSearchParams reads a query, so the
 * tests can compare what a receiver decodes with the items that were set, both through the decoded
 * item setters and through the percent-encoded item setters.
 */
#include <gtest/gtest.h>

#include "foundation/ns_url_components.h"

namespace {

using Items = std::vector<NSURLQueryItem>;

// Callers pass only hex digits; OR-ing 0x20 lower-cases a letter, so 'B' (0x42) becomes 'b' (0x62)
// and gives 11.
int hex(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// What a web page's URLSearchParams makes of a query (application/x-www-form-urlencoded).
Items form_decode(std::string_view query) {
  // Pairs are split on '&' and empty ones are skipped, so "a&&b" gives two items here where
  // queryItems gives three. A pair without '=' gets an empty value, never an absent one.
  Items items;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto decode = [](std::string_view text) {
      std::string out;
      for (std::size_t i = 0; i < text.size(); ++i) {
        // Form decoding reads '+' as a space; a '%' not followed by two hex digits is kept as
        // written.
        if (text[i] == '+') {
          out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
          out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
          i += 2;
        } else {
          out.push_back(text[i]);
        }
      }
      return out;
    };
    // Only the first '=' splits, so "x=1=2" gives the value "1=2".
    const std::size_t equals = pair.find('=');
    items.push_back({decode(pair.substr(0, equals)),
                     decode(equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1))});
  }
  return items;
}

NSURLComponents components_of(std::string_view text) {
  const auto url = NSURL::URLWithString(text);
  EXPECT_TRUE(url) << text;
  return *NSURLComponents::componentsWithURL_resolvingAgainstBaseURL(*url, false);
}

// Spaces, control bytes, DEL, a lone 0xff and a truncated UTF-8 lead byte are all refused.
// Well-formed UTF-8 and double quotes are accepted and kept as written in absoluteString.
TEST(NSURLStandIn, RefusesWhatNoURLHolds) {
  for (std::string_view bad : {"", "https://a.test/a b", "https://a.test/\t", "https://a.test/\x7f",
                               "https://a.test/\xff", "https://a.test/\xc3"}) {
    EXPECT_FALSE(NSURL::URLWithString(bad)) << bad;
  }
  EXPECT_EQ(NSURL::URLWithString("https://a.test/caf\xc3\xa9?q=\"x\"")->absoluteString(),
            "https://a.test/caf\xc3\xa9?q=\"x\"");
}

// No '?' before the fragment gives nullopt, while a bare '?' gives an empty list. An item without
// '=' has no value, and "c=" has an empty one. Percent escapes are decoded but '+' stays a plus,
// and malformed escapes such as "%zz" are kept literally.
TEST(NSURLComponentsStandIn, SplitsAndDecodesTheQuery) {
  const struct {
    const char* url;
    std::optional<Items> items;
  } cases[] = {
      {"https://a.test/p", std::nullopt},
      {"https://a.test/p#x?y=1", std::nullopt},
      {"https://a.test/p?", Items{}},
      {"https://a.test/p?a=1&b&c=&=d#f", Items{{"a", "1"}, {"b", std::nullopt}, {"c", ""}, {"", "d"}}},
      {"https://a.test/p?q=a+b%20c%2B&x=1=2", Items{{"q", "a+b c+"}, {"x", "1=2"}}},
      {"https://a.test/p?a&&b", Items{{"a", std::nullopt}, {"", std::nullopt}, {"b", std::nullopt}}},
      {"https://a.test/p?bad=%zz%4", Items{{"bad", "%zz%4"}}},
      {"https://a.test/p?n%C3%A9=%E2%9C%93", Items{{"n\xc3\xa9", "\xe2\x9c\x93"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(components_of(c.url).queryItems(), c.items) << c.url;
}

// Setting items percent-encodes the space, '&' and '=' in names and values, while path and
// fragment are kept as they were. Setting nullopt removes the query together with its '?'.
TEST(NSURLComponentsStandIn, SettingItemsRebuildsOnlyTheQuery) {
  NSURLComponents components = components_of("https://a.test/p/q?old=1#frag");
  components.setQueryItems(Items{{"a b", "c&d=e"}, {"flag", std::nullopt}});
  EXPECT_EQ(components.URL()->absoluteString(), "https://a.test/p/q?a%20b=c%26d%3De&flag#frag");
  components.setQueryItems(std::nullopt);
  EXPECT_EQ(components.URL()->absoluteString(), "https://a.test/p/q#frag");
}

// Items set through queryItems: plain percent-decoding gives back every text set. A form decoder
// (URLSearchParams) gives them back too, except "+", which the platform leaves as it is and a form
// decoder reads as a space.
TEST(NSURLComponentsStandIn, ReceiversDecodeTheTextsThatWereSet) {
  const struct {
    NSURLQueryItem item;
    NSURLQueryItem form_decoded;
  } cases[] = {
      {{"plain", "abc-._~"}, {"plain", "abc-._~"}},
      {{"spaces and +", "1 + 1 = 2"}, {"spaces and  ", "1   1 = 2"}},
      {{"a&b", "c#d%e"}, {"a&b", "c#d%e"}},
      {{"path-ish", "/x?y:z@w"}, {"path-ish", "/x?y:z@w"}},
      {{"quotes", "\"<'>`{|}\\^"}, {"quotes", "\"<'>`{|}\\^"}},
      {{"unicode", "caf\xc3\xa9 \xe2\x9c\x93"}, {"unicode", "caf\xc3\xa9 \xe2\x9c\x93"}},
      {{"controls", "a\tb\nc"}, {"controls", "a\tb\nc"}},
      {{"", ""}, {"", ""}},
  };
  // All cases go into one query, so each item must survive next to the others. For example "1 + 1
  // = 2" is set with encoded spaces and a literal '+', which a form decoder reads as "1   1 = 2",
  // with three spaces.
  Items items;
  Items form_decoded;
  for (const auto& c : cases) {
    items.push_back(c.item);
    form_decoded.push_back(c.form_decoded);
  }
  NSURLComponents components = components_of("https://a.test/");
  components.setQueryItems(items);
  const auto url = components.URL();
  // The URL builds even with the tab and newline, because setting items encodes them.
  ASSERT_TRUE(url) << "every byte outside URLs is encoded";
  EXPECT_EQ(components_of(url->absoluteString()).queryItems(), items);
  EXPECT_EQ(form_decode(*components.percentEncodedQuery()), form_decoded);
}

// A link's own items, read and set again in their encoded form (as the routing does), keep their
// text exactly, so every receiver reads them as the link meant: "q=red+shoes" is still "red
// shoes" to a form decoder, and "%2B" is still a plus sign.
TEST(NSURLComponentsStandIn, ALinksOwnItemsKeepTheirEncodedText) {
  const struct {
    const char* query;
    Items form_decoded;
    Items percent_decoded;
  } cases[] = {
      {"q=red+shoes", {{"q", "red shoes"}}, {{"q", "red+shoes"}}},
      {"q=a%2Bb", {{"q", "a+b"}}, {{"q", "a+b"}}},
      {"q=a%20b&r=%26%3D", {{"q", "a b"}, {"r", "&="}}, {{"q", "a b"}, {"r", "&="}}},
      {"n%C3%A9=%E2%9C%93", {{"n\xc3\xa9", "\xe2\x9c\x93"}}, {{"n\xc3\xa9", "\xe2\x9c\x93"}}},
      {"flag&x=", {{"flag", ""}, {"x", ""}}, {{"flag", std::nullopt}, {"x", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    NSURLComponents components = components_of(std::string("https://a.test/p?") + c.query + "#f");
    // The encoded items keep their escapes exactly as written, so setting them back reproduces the
    // original query byte for byte before "&added=1".
    Items items = *components.percentEncodedQueryItems();
    items.push_back({"added", "1"});
    components.setPercentEncodedQueryItems(items);
    const std::string expected_query = std::string(c.query) + "&added=1";
    EXPECT_EQ(components.URL()->absoluteString(), "https://a.test/p?" + expected_query + "#f");
    Items form_expected = c.form_decoded;
    form_expected.push_back({"added", "1"});
    Items percent_expected = c.percent_decoded;
    percent_expected.push_back({"added", "1"});
    EXPECT_EQ(form_decode(expected_query), form_expected);
    // Percent decoding differs from form decoding only where the link relied on '+' or an item has
    // no '=': "flag" has no value here but an empty one in form_decode.
    EXPECT_EQ(components.queryItems(), percent_expected);
  }
}

}  // namespace
