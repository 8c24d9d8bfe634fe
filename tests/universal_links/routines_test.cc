/*
 * Tests utf8_lossy and the link routines get_universal_link_bucket,
 * has_conflicting_open_in_app_prefs and try_universal_link, along with AppDelegate's handling of
 * activities. The fixture points HOME at a temporary directory holding a desktop state file with
 * four app entries that share one executable, and puts a recording opener first on PATH. Each
 * routine answers from the entry whose appOrigin matches the link and logs its failures under the
 * app's log target.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app_delegate.h"
#include "base/utf8.h"
#include "link_relay/launch.h"
#include "logging.h"
#include "test_support.h"
#include "universal_link_routines.h"

namespace {

using test_support::CapturedLog;
using test_support::ScopedEnv;
using test_support::TempDir;

// One U+FFFD (EF BF BD) replaces each maximal ill-formed run. "\xe2\x9c" is the start of a valid
// three-byte sequence, so it becomes one replacement. "\xc0" can never start a sequence, so
// "\xc0\xaf" becomes two. ED may not be followed by A0, so the surrogate bytes become three.
TEST(Utf8Lossy, ReplacesEachMaximalIllFormedSubsequence) {
  const struct {
    std::string_view bytes;
    std::string_view text;
  } cases[] = {
      {"https://a.test/caf\xc3\xa9", "https://a.test/caf\xc3\xa9"},
      {"a\xff" "b", "a\xef\xbf\xbd" "b"},
      {"\xe2\x9c", "\xef\xbf\xbd"},                            // truncated sequence: one replacement
      {"\xe2\x9c\xe2\x9c\x93", "\xef\xbf\xbd\xe2\x9c\x93"},    // then a good one
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                // overlong: two
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate: three
  };
  for (const auto& c : cases) EXPECT_EQ(base::utf8_lossy(c.bytes), c.text);
}

class RoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::write_file(temp_.path() / "Vexlo.app", "");
    test_support::write_recording_opener(temp_.path() / "bin", link_relay::opener_program(), temp_.path() / "records");
    const std::string app = (temp_.path() / "Vexlo.app").string();
    // The four entries differ only in userOpenInAppPrefs: every pref true, none at all, mixed true
    // and false, and only false.
    test_support::write_desktop_state(temp_.path(), R"({"apps":[
      {"appOrigin":"https://v.test","executablePath":")" + app + R"(","protocol":"vexlo","userOpenInAppPrefs":{"a":true,"b":true}},
      {"appOrigin":"https://empty.test","executablePath":")" + app + R"(","protocol":"vexlo"},
      {"appOrigin":"https://mixed.test","executablePath":")" + app + R"(","protocol":"vexlo","userOpenInAppPrefs":{"a":true,"b":false}},
      {"appOrigin":"https://browser.test","executablePath":")" + app + R"(","protocol":"vexlo","userOpenInAppPrefs":{"a":false}}
    ]})");
  }

  // Declared first, so the directory exists before HOME and PATH point into it, and it is removed
  // after they are restored.
  TempDir temp_;
  ScopedEnv home_{"HOME", temp_.path().string()};
  ScopedEnv path_{"PATH", (temp_.path() / "bin").string() + ":" + std::getenv("PATH")};
  CapturedLog log_{std::string(universal_links::kAppLogTarget)};
  CapturedLog relay_log_{"link_relay"};
};

// The bucket is "V" only when every pref in the matching entry is true, "po" when an entry matches
// otherwise, and "bl" when no appOrigin matches. A conflict means the prefs hold both true and
// false.
TEST_F(RoutinesTest, AnswerBucketAndConflictFromTheEntry) {
  const struct {
    const char* link;
    const char* bucket;
    bool conflict;
  } cases[] = {
      {"https://v.test/file/1", "V", false},
      {"https://v.test/caf\xff", "V", false},  // invalid UTF-8 is replaced, not refused
      {"https://empty.test/", "po", false},
      {"https://mixed.test/", "po", true},
      {"https://browser.test/", "po", false},
      {"https://elsewhere.test/", "bl", false},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(get_universal_link_bucket(c.link), c.bucket) << c.link;
    EXPECT_EQ(has_conflicting_open_in_app_prefs(c.link), c.conflict) << c.link;
  }
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(RoutinesTest, NullLinksAnswerBrowserQuietly) {
  EXPECT_STREQ(get_universal_link_bucket(nullptr), "bl");
  EXPECT_FALSE(has_conflicting_open_in_app_prefs(nullptr));
  EXPECT_FALSE(try_universal_link(nullptr));
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_TRUE(test_support::reap_children());
  EXPECT_TRUE(test_support::read_invocations(temp_.path() / "records").empty());
}

// Port 99999 is out of range, so parsing the link fails. Each routine logs the error with its own
// context and gives the browser answer.
TEST_F(RoutinesTest, LogLookupErrorsWithTheirContext) {
  const char* link = "https://v.test:99999/";
  EXPECT_STREQ(get_universal_link_bucket(link), "bl");
  EXPECT_FALSE(has_conflicting_open_in_app_prefs(link));
  EXPECT_FALSE(try_universal_link(link));
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{
                              "error|failed to look up universal link bucket: InvalidUrlParameter(InvalidPort)",
                              "error|failed to look up conflicting open-in-app preferences: InvalidUrlParameter(InvalidPort)",
                              "error|failed to look up app for universal link: InvalidUrlParameter(InvalidPort)",
                          }));
}

// Only v.test, where every pref is true, launches. The other links fall back without logging, and
// a launch failure is logged once the executable is removed.
TEST_F(RoutinesTest, TryLaunchesOnlyWhenEveryUserPrefersTheApp) {
  EXPECT_FALSE(try_universal_link("https://mixed.test/x"));
  EXPECT_FALSE(try_universal_link("https://empty.test/x"));
  EXPECT_FALSE(try_universal_link("https://elsewhere.test/x"));
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_TRUE(try_universal_link("https://v.test/x"));
  EXPECT_TRUE(test_support::reap_children());
  EXPECT_EQ(test_support::read_invocations(temp_.path() / "records"),
            std::vector<test_support::Invocation>{{"vexlo://x"}});

  std::filesystem::remove(temp_.path() / "Vexlo.app");
  EXPECT_FALSE(try_universal_link("https://v.test/x"));
  EXPECT_EQ(log_.lines(), std::vector<std::string>{"error|failed to launch app for universal link: AppNotFound"});
}

TEST_F(RoutinesTest, DelegateIgnoresActivitiesOtherThanBrowsingWeb) {
  // Makes this process the reaper for orphaned descendants, so anything started by the death
  // test's child can still be waited for by reap_children here.
  test_support::become_subreaper();
  universal_links::AppDelegate delegate;
  NSUserActivity handoff("com.vexlo.editing");
  handoff.setWebpageURL(NSURL::URLWithString("https://v.test/x"));
  // An activity type other than browsing the web starts no opener; the handler ends the child
  // process with status 0.
  EXPECT_EXIT(delegate.application_continueUserActivity_restorationHandler(*NSApplication::sharedApplication(),
                                                                           handoff, [] {}),
              ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(test_support::reap_children());
  EXPECT_TRUE(test_support::read_invocations(temp_.path() / "records").empty());
}

}  // namespace
