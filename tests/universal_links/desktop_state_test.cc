/*
 * Tests the desktop state parser, the file location and read_state. parse_desktop_state judges a
 * whole JSON text: any fault, even inside a skipped value or after the apps array, and any
 * malformed entry make the file unusable, while unknown keys are ignored. A parsed entry carries
 * its origin, executable path, user IDs, a preference map and an optional protocol.
 * desktop_state_path derives the file from HOME and falls back to the user database when HOME is
 * empty or unset, and read_state yields nothing when the file is missing or cannot be read.
 */
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link_relay/desktop_state.h"
#include "test_support.h"

namespace {

using link_relay::DesktopStateFile;
using link_relay::parse_desktop_state;
using test_support::ScopedEnv;
using test_support::TempDir;

// Carries only the two keys that every entry needs; dropping either one makes the parser reject
// the file.
constexpr const char* kEntry = R"({"appOrigin":"https://a.test","executablePath":"/x"})";

// Wraps comma-separated entry texts in the top-level object, for example apps("1") gives
// {"apps":[1]}.
std::string apps(const std::string& entries) { return R"({"apps":[)" + entries + "]}"; }

// nested_arrays(2) gives [[]]; inside the top object n arrays make n+1 levels, so 127 reaches the
// 128-level limit and 128 goes past it.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct ReaderCase {
  const char* name;
  std::string json;
  bool usable;
};

TEST(DesktopStateReader, AcceptsOrRejectsWholeFiles) {
  const std::string entry = kEntry;
  // The cases pin the rules: a repeated unknown key is allowed, but repeated apps or a repeated
  // known key in an entry is not; one bad entry rejects the good ones; null passes for protocol
  // but not for appOrigin or authedUserIDs; an out-of-range number passes only where the value is
  // skipped.
  const ReaderCase cases[] = {
      {"minimal entry", apps(entry), true},
      {"no apps", R"({"apps":[]})", true},
      {"unknown keys everywhere", R"({"v":2,"apps":[{"appOrigin":"o","executablePath":"/x","extra":{"k":[1]}}]})", true},
      {"duplicate unknown key", R"({"apps":[],"v":1,"v":2})", true},
      {"protocol null", apps(R"({"appOrigin":"o","executablePath":"/x","protocol":null})"), true},
      {"trailing white space", apps(entry) + " \n\t", true},
      {"128 levels of nesting", R"({"apps":[],"x":)" + nested_arrays(127) + "}", true},
      {"129 levels of nesting", R"({"apps":[],"x":)" + nested_arrays(128) + "}", false},
      {"apps missing", R"({"app":[]})", false},
      {"apps twice", R"({"apps":[],"apps":[]})", false},
      {"apps not an array", R"({"apps":{}})", false},
      {"top level not an object", "[]", false},
      {"not JSON", "apps", false},
      {"empty text", "", false},
      {"trailing garbage", apps(entry) + " x", false},
      {"second document", apps(entry) + "{}", false},
      {"entry without executablePath hides the good one", apps(entry + R"(,{"appOrigin":"o"})"), false},
      {"entry without appOrigin", apps(R"({"executablePath":"/x"})"), false},
      {"entry not an object", apps("1"), false},
      {"known key twice in an entry", apps(R"({"appOrigin":"o","executablePath":"/x","protocol":"vexlo","protocol":"vexlo"})"), false},
      {"number as preference", apps(R"({"appOrigin":"o","executablePath":"/x","userOpenInAppPrefs":{"u":1}})"), false},
      {"null authedUserIDs", apps(R"({"appOrigin":"o","executablePath":"/x","authedUserIDs":null})"), false},
      {"number in authedUserIDs", apps(R"({"appOrigin":"o","executablePath":"/x","authedUserIDs":["a",2]})"), false},
      {"number as protocol", apps(R"({"appOrigin":"o","executablePath":"/x","protocol":5})"), false},
      {"null appOrigin", apps(R"({"appOrigin":null,"executablePath":"/x"})"), false},
      {"invalid UTF-8 in a string", apps("{\"appOrigin\":\"\xff\",\"executablePath\":\"/x\"}"), false},
      // The reader's own grammar, also where it skips: JSON's, exactly.
      {"numbers beyond range where ignored", R"({"n":18446744073709551616,"apps":[],"d":[1.8e308,-1e400,0.5E-9]})", true},
      {"a number beyond range as protocol", apps(R"({"appOrigin":"o","executablePath":"/x","protocol":1e400})"), false},
      {"escapes and a surrogate pair", R"({"apps":[],"s":"\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"})", true},
      {"invalid UTF-8 in a skipped string", "{\"apps\":[],\"s\":\"\xc3(\"}", false},
      {"a lone surrogate", R"({"apps":[],"s":"\ud800"})", false},
      {"an unknown escape", R"({"apps":[],"s":"\x41"})", false},
      {"a raw control character in a string", "{\"apps\":[],\"s\":\"a\tb\"}", false},
      {"a leading zero", R"({"apps":[],"n":01})", false},
      {"a bare point", R"({"apps":[],"n":1.})", false},
      {"a lone minus", R"({"apps":[],"n":-})", false},
      {"a trailing comma", R"({"apps":[],"a":[1,]})", false},
      {"a leading comma", R"({"apps":[],"a":[,1]})", false},
      {"a misspelt literal", R"({"apps":[],"t":tru})", false},
      {"a fault after the apps", R"({"apps":[],"x":[})", false},
  };
  // Only usability is checked here; field values are checked in ReadsFieldsAndDefaults.
  for (const ReaderCase& c : cases) {
    EXPECT_EQ(parse_desktop_state(c.json).has_value(), c.usable) << c.name;
  }
}

TEST(DesktopStateReader, ReadsFieldsAndDefaults) {
  // u1 appears twice in the preferences, showing that a repeated user key there is accepted
  // although a repeated known entry key is not.
  const auto state = parse_desktop_state(apps(
      R"({"appOrigin":"https://a.test","authedUserIDs":["u1","u2"],)"
      R"("userOpenInAppPrefs":{"u1":false,"u2":true,"u1":true},)"
      R"("executablePath":"/Applications/Vexlo.app","protocol":"vexlo-beta"},)"
      R"({"appOrigin":"https://b.test","executablePath":"/b"})"));
  ASSERT_TRUE(state);
  ASSERT_EQ(state->apps.size(), 2U);
  const auto& first = state->apps[0];
  EXPECT_EQ(first.app_origin, "https://a.test");
  EXPECT_EQ(first.authed_user_ids, (std::vector<std::string>{"u1", "u2"}));
  // The later of two entries for one user wins.
  EXPECT_EQ(first.user_open_in_app_prefs, (std::map<std::string, bool, std::less<>>{{"u1", true}, {"u2", true}}));
  EXPECT_EQ(first.executable_path, "/Applications/Vexlo.app");
  EXPECT_EQ(first.protocol, "vexlo-beta");
  const auto& second = state->apps[1];
  // The second entry omits every optional key, so each defaults to an empty container or to no
  // protocol.
  EXPECT_TRUE(second.authed_user_ids.empty());
  EXPECT_TRUE(second.user_open_in_app_prefs.empty());
  EXPECT_FALSE(second.protocol);
}

TEST(DesktopStateFileLocation, ReadsFromHomeAndFailsQuietly) {
  TempDir temp;
  ScopedEnv home("HOME", temp.path().string());
  EXPECT_EQ(link_relay::desktop_state_path(),
            temp.path().string() + "/Library/Application Support/Vexlo/desktop_state.json");
  // A missing file is no error to report, just no state.
  EXPECT_FALSE(link_relay::read_state()) << "no file";

  // A folder at the file's path exists but cannot be read as text; it is removed afterwards so the
  // real file can be written there.
  std::filesystem::create_directories(temp.path() / "Library/Application Support/Vexlo/desktop_state.json");
  EXPECT_FALSE(link_relay::read_state()) << "a folder at the path";
  std::filesystem::remove(temp.path() / "Library/Application Support/Vexlo/desktop_state.json");

  // write_desktop_state puts the file at the path desktop_state_path reports under the temporary
  // HOME, so read_state finds it.
  test_support::write_desktop_state(temp.path(), apps(kEntry));
  const auto state = link_relay::read_state();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->apps.size(), 1U);
}

TEST(DesktopStateFileLocation, EmptyHomeFallsBackToUserDatabase) {
  // The expected folder comes from the password database entry for the real user ID, not from
  // HOME.
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  // An empty string and an empty optional given to ScopedEnv must both lead to the database's home
  // folder.
  for (const std::optional<std::string>& value : {std::optional<std::string>(""), std::optional<std::string>()}) {
    ScopedEnv home("HOME", value);
    EXPECT_EQ(link_relay::desktop_state_path(),
              std::string(user->pw_dir) + "/Library/Application Support/Vexlo/desktop_state.json");
  }
}

}  // namespace
