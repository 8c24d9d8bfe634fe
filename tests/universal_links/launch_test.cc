/*
 * Tests launch_app_with_url and make_deep_link against a fixture that puts a recording script
 * first on PATH under the opener's name. Each start of the opener then writes its arguments into a
 * records directory instead of opening anything. Each test copies the fixture's valid item and
 * changes one field. It then compares the error's rendering, the captured link_relay log and the
 * recorded starts. started() reaps children before reading the records, because the opener may
 * still be running when the launch call returns.
 */
#include <gtest/gtest.h>

#include "link_relay/launch.h"
#include "test_support.h"

namespace {

using link_relay::DesktopStateItem;
using test_support::CapturedLog;
using test_support::Invocation;
using test_support::ScopedEnv;
using test_support::TempDir;

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script gets the name link_relay::opener_program() returns and lives in bin(), which
    // path_ puts ahead of the inherited PATH.
    test_support::write_recording_opener(bin(), link_relay::opener_program(), records());
    // An empty file is enough: the failure cases show the launch only checks that this path
    // exists, and a dangling symbolic link counts as missing.
    test_support::write_file(executable(), "");
    item_.app_origin = "https://vexlo.test";
    item_.executable_path = executable().string();
    item_.protocol = "vexlo";
    item_.user_open_in_app_prefs = {{"u", true}};
  }

  std::filesystem::path bin() const { return temp_.path() / "bin"; }
  std::filesystem::path records() const { return temp_.path() / "records"; }
  std::filesystem::path executable() const { return temp_.path() / "Vexlo.app"; }

  // Launches and returns the error's rendering, or "" on success.
  std::string launch(const DesktopStateItem& item, std::string_view link) {
    // The result holds either a value or an error; render gives the error's text, such as
    // "AppNotFound".
    const auto result = link_relay::launch_app_with_url(item, link);
    return result ? "" : link_relay::render(result.error());
  }

  std::vector<Invocation> started() {
    // Waits for the opener processes to end first, so every record has been renamed into place
    // before it is read.
    EXPECT_TRUE(test_support::reap_children());
    return test_support::read_invocations(records());
  }

  TempDir temp_;
  // Declared after temp_, so temp_ is built first and bin() can read its path; the variable is
  // restored when the fixture is destroyed.
  ScopedEnv path_{"PATH", bin().string() + ":" + std::getenv("PATH")};
  DesktopStateItem item_;
};

TEST_F(LaunchTest, BuildsTheDeepLinkAndStartsTheOpenerWithIt) {
  const struct {
    const char* protocol;
    const char* link;
    const char* deep_link;
  } cases[] = {
      {"vexlo", "https://vexlo.test/design/abc?desktop-link-click-timestamp=1765798393000&desktop-ul-exp-bucket=V",
       "vexlo://design/abc?desktop-link-click-timestamp=1765798393000&desktop-ul-exp-bucket=V"},
      {"vexlo-beta", "https://vexlo.test/file/1", "vexlo-beta://file/1"},
      {"vexlostaging", "https://vexlo.test/file/1", "vexlostaging://file/1"},
      // No path: the query follows "://" directly.
      {"vexlo", "https://vexlo.test?x=1", "vexlo://?x=1"},
      // The origin goes wherever it occurs, the query included.
      {"vexlo", "https://vexlo.test/a?next=https://vexlo.test/b", "vexlo://a?next=/b"},
      // Only one leading slash is dropped.
      {"vexlo", "https://vexlo.test//x/y", "vexlo:///x/y"},
      // The opener gets the parser's serialisation, not the text as built.
      {"vexlo", "https://vexlo.test/Design/a b#c d", "vexlo://Design/a%20b#c%20d"},
  };
  for (const auto& c : cases) {
    // A fresh capture per case, so each case's log holds only its own "opening" record.
    CapturedLog log("link_relay");
    DesktopStateItem item = item_;
    item.protocol = c.protocol;
    EXPECT_EQ(launch(item, c.link), "") << c.link;
    const std::vector<Invocation> starts = started();
    ASSERT_EQ(starts.size(), 1U) << c.link;
    // An Invocation holds the script's "$@", the arguments without the program name, so this
    // checks that the deep link is passed as the only argument.
    EXPECT_EQ(starts.front(), Invocation{c.deep_link}) << "exactly one argument after the program";
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("info|[desktop] opening ") + c.deep_link + " with " +
                                                    std::string(link_relay::opener_program())});
    // Removes this case's record so that the next case's started() sees exactly one start.
    test_support::clear_invocations(records());
  }
}

// Every failure here is found before the "opening" record is logged and before anything is
// spawned, so each case's log stays empty.
TEST_F(LaunchTest, ReportsEachFailureAndStartsNothing) {
  const auto with_protocol = [this](std::optional<std::string> protocol) {
    DesktopStateItem item = item_;
    item.protocol = std::move(protocol);
    return item;
  };
  DesktopStateItem missing_app = item_;
  missing_app.executable_path = (temp_.path() / "nowhere/Vexlo.app").string();
  DesktopStateItem dangling = item_;
  dangling.executable_path = (temp_.path() / "dangling").string();
  // The target "gone" is never created, so the link exists but resolves to nothing.
  std::filesystem::create_symlink(temp_.path() / "gone", dangling.executable_path);

  const struct {
    const char* name;
    DesktopStateItem item;
    const char* link;
    const char* rendering;
  } cases[] = {
      {"missing executable, all else fine", missing_app, "https://vexlo.test/x", "AppNotFound"},
      {"dangling symbolic link", dangling, "https://vexlo.test/x", "AppNotFound"},
      {"link not a URL", item_, "design/abc", "InvalidUrlParameter(RelativeUrlWithoutBase)"},
      {"no protocol", with_protocol(std::nullopt), "https://vexlo.test/x", R"(InvalidAppConfiguration("missing protocol"))"},
      {"short protocol", with_protocol("vexl"), "https://vexlo.test/x", R"(InvalidAppConfiguration("bad protocol: vexl"))"},
      {"letter in front", with_protocol("ovexlo"), "https://vexlo.test/x", R"(InvalidAppConfiguration("bad protocol: ovexlo"))"},
      {"upper case", with_protocol("Vexlo"), "https://vexlo.test/x", R"(InvalidAppConfiguration("bad protocol: Vexlo"))"},
      {"space in the scheme", with_protocol("vexlo beta"), "https://vexlo.test/design/abc",
       R"(InvalidAppConfiguration("bad URL: vexlo beta://design/abc"))"},
  };
  for (const auto& c : cases) {
    CapturedLog log("link_relay");
    EXPECT_EQ(launch(c.item, c.link), c.rendering) << c.name;
    EXPECT_TRUE(log.lines().empty()) << c.name;
  }
  // Checked once after all cases, so a start by any of them fails the test.
  EXPECT_TRUE(started().empty());
}

// The fuzzer builds deep links through make_deep_link: it must give what the opener would get,
// fail as the launch fails, and neither look at the executable nor start anything.
TEST_F(LaunchTest, MakeDeepLinkBuildsWithoutTheExecutableAndStartsNothing) {
  DesktopStateItem item = item_;
  item.executable_path = (temp_.path() / "nowhere/Vexlo.app").string();
  // The executable path points nowhere, yet building succeeds; the space is escaped as %20 and the
  // origin inside the query is removed.
  const auto deep_link = link_relay::make_deep_link(item, "https://vexlo.test/Design/a b?x=https://vexlo.test/y");
  ASSERT_TRUE(deep_link) << link_relay::render(deep_link.error());
  EXPECT_EQ(*deep_link, "vexlo://Design/a%20b?x=/y");

  item.protocol = "vexlo beta";
  const auto refused = link_relay::make_deep_link(item, "https://vexlo.test/design/abc");
  ASSERT_FALSE(refused);
  EXPECT_EQ(link_relay::render(refused.error()), R"(InvalidAppConfiguration("bad URL: vexlo beta://design/abc"))");
  EXPECT_TRUE(started().empty());
}

// The "opening" record is logged before the spawn, so an opener missing from PATH still leaves one
// log line and fails with errno 2.
TEST_F(LaunchTest, AnOpenerMissingFromPathIsASpawnFailureAfterTheLaunchRecord) {
  TempDir empty_bin;
  // Declared after the fixture's path_, so this value replaces the fixture's value for this test,
  // and the fixture's value comes back when the test ends.
  ScopedEnv path("PATH", empty_bin.path().string());
  CapturedLog log("link_relay");
  EXPECT_EQ(launch(item_, "https://vexlo.test/x"), R"(AppSpawnFailed(2, generic, "No such file or directory"))");
  EXPECT_EQ(log.lines().size(), 1U);
}

}  // namespace
