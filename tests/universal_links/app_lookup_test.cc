/*
 * Tests get_state_item_by_url, which reads the desktop state file under HOME and returns the first
 * entry whose appOrigin equals the link's origin. The result has two layers: an error only when
 * the link fails to parse, otherwise an optional entry that is empty for no match, a missing file
 * or a file the reader rejects. Each test points HOME at a fresh temporary folder and writes the
 * file with write_desktop_state when it needs one. A StateReader passed to the lookups keeps one
 * reading of the file across calls.
 */
#include <gtest/gtest.h>

#include "link_relay/app_lookup.h"
#include "test_support.h"

namespace {

using test_support::ScopedEnv;
using test_support::TempDir;

// Each entry's executablePath names it, so that a test can tell two entries of one origin apart.
constexpr const char* kState = R"({"apps":[
  {"appOrigin":"https://vexlo.test","executablePath":"first"},
  {"appOrigin":"https://vexlo.test","executablePath":"second"},
  {"appOrigin":"https://slash.test/","executablePath":"slash"},
  {"appOrigin":"https://Upper.test","executablePath":"upper"},
  {"appOrigin":"https://default-port.test:443","executablePath":"default port"},
  {"appOrigin":"https://port.test:8443","executablePath":"port"},
  {"appOrigin":"https://xn--bcher-kva.test","executablePath":"idna"},
  {"appOrigin":"http://[::1]:8080","executablePath":"ipv6"},
  {"appOrigin":"null","executablePath":"opaque"}
]})";

struct LookupCase {
  const char* link;
  const char* expected;  // the matching entry's executablePath, or "" for none
};

TEST(AppLookup, MatchesTheLinksOriginByteForByte) {
  TempDir temp;
  ScopedEnv home("HOME", temp.path().string());
  test_support::write_desktop_state(temp.path(), kState);

  // The link is parsed and its origin serialized before comparing: VEXLO.TEST is lowercased and
  // HTTPS with :443 drops the default port, so both hit first. Stored strings are not normalized,
  // so slash.test/, Upper.test and default-port.test:443 never match. bücher becomes its xn--
  // form, [0:0::1] compresses to [::1], and the file and vexlo links have an opaque origin that
  // serializes as null.
  const LookupCase cases[] = {
      {"https://vexlo.test/design/abc?x=1", "first"},
      {"https://VEXLO.TEST/x", "first"},
      {"HTTPS://vexlo.test:443/x", "first"},
      {"https://slash.test/", ""},
      {"https://upper.test/", ""},
      {"https://Upper.test/", ""},
      {"https://default-port.test/", ""},
      {"https://default-port.test:443/", ""},
      {"https://port.test/", ""},
      {"https://port.test:8443/a", "port"},
      {"https://bücher.test/", "idna"},
      {"http://[0:0::1]:8080/", "ipv6"},
      {"file:///Users/me/page.html", "opaque"},
      {"vexlo://design/abc", "opaque"},
      {"https://elsewhere.test/", ""},
  };
  for (const LookupCase& c : cases) {
    const auto found = link_relay::get_state_item_by_url(c.link);
    ASSERT_TRUE(found) << c.link;
    // An empty optional means the lookup succeeded with no entry; the assertion above ends the
    // test at the first lookup that errors.
    EXPECT_EQ(found->has_value() ? (*found)->executable_path : "", c.expected) << c.link;
  }
}

// No state file exists here, yet the error is still returned, so a parse failure is reported
// rather than treated as no match.
TEST(AppLookup, AnInvalidLinkIsTheOnlyError) {
  TempDir temp;
  ScopedEnv home("HOME", temp.path().string());
  const struct {
    const char* link;
    const char* rendering;
  } cases[] = {
      {"", "InvalidUrlParameter(RelativeUrlWithoutBase)"},
      {"/design/abc", "InvalidUrlParameter(RelativeUrlWithoutBase)"},
      {"https://vexlo.test:99999/", "InvalidUrlParameter(InvalidPort)"},
  };
  for (const auto& c : cases) {
    const auto found = link_relay::get_state_item_by_url(c.link);
    // 99999 is above the 16-bit port range; an empty link and a bare path have no scheme and no
    // base to resolve against.
    ASSERT_FALSE(found) << c.link;
    EXPECT_EQ(link_relay::render(found.error()), c.rendering);
  }
}

// A missing file and a file the reader rejects both give a successful lookup with no entry, never
// an error.
TEST(AppLookup, AnUnusableOrMissingFileMatchesNothing) {
  TempDir temp;
  ScopedEnv home("HOME", temp.path().string());
  const auto nothing = [] {
    const auto found = link_relay::get_state_item_by_url("https://vexlo.test/");
    return found && !found->has_value();
  };
  EXPECT_TRUE(nothing()) << "no file";
  // The origin matches the link, so only the number where a boolean preference is expected can
  // make the result empty.
  test_support::write_desktop_state(
      temp.path(), R"({"apps":[{"appOrigin":"https://vexlo.test","executablePath":"/x","userOpenInAppPrefs":{"u":1}}]})");
  EXPECT_TRUE(nothing()) << "a number as a preference";
}

}  // namespace

namespace {

// One routing run shares a reader: the file is read once, on the first lookup that needs it, and
// every later lookup through the reader answers from that reading. A lookup on its own reads anew.
TEST(AppLookup, AReaderReadsTheStateFileOnce) {
  TempDir temp;
  ScopedEnv home("HOME", temp.path().string());
  link_relay::StateReader reader;
  // A link that is no URL is refused before the file is needed.
  EXPECT_FALSE(link_relay::get_state_item_by_url("not a url", reader));
  // The file is written only after the failing lookup, so the reader's later reading shows that
  // lookup cached no absent file.
  test_support::write_desktop_state(temp.path(), kState);
  const auto first = link_relay::get_state_item_by_url("https://vexlo.test/a", reader);
  ASSERT_TRUE(first && *first);
  // With the file gone, a hit through the reader can only come from its earlier reading.
  std::filesystem::remove(temp.path() / "Library/Application Support/Vexlo/desktop_state.json");
  const auto again = link_relay::get_state_item_by_url("https://port.test:8443/b", reader);
  ASSERT_TRUE(again && *again);
  EXPECT_EQ((*again)->executable_path, "port");
  // Without a reader the lookup reads again, finds no file, and so succeeds with an empty result.
  const auto alone = link_relay::get_state_item_by_url("https://vexlo.test/a");
  ASSERT_TRUE(alone);
  EXPECT_FALSE(*alone);
}

}  // namespace
