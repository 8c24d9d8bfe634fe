// Hostile links given to the launcher: very long, not UTF-8, with control characters, with the
// app's origin over and over, and state entries whose protocol holds a space or a colon. Each run
// ends with exit status 0, one well-formed log record per line, and only the openers that the
// routing rules call for: a deep link whose scheme begins with "vexlo", or the browser.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launcher_env.h"
#include "link_relay/launch.h"
#include "logging.h"
#include "universal_link_routines.h"

#ifndef VEXLO_UNIVERSAL_LINKS_BINARY
#error "the build passes the launcher's path"
#endif
#ifndef VEXLO_LAUNCHER_DRIVER
#error "the build passes the path of the launcher that reads its link from a file"
#endif

namespace faults {
namespace {

using test_support::Invocation;

std::string repeated(const std::string& text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

class HostileLink : public LauncherEnv {
 protected:
  void SetUp() override {
    LauncherEnv::SetUp();
    write_state("{\"apps\":[" + entry("https://vexlo.test") + "," +
                entry("https://po.vexlo.test", "\"vexlo\"", "{}") + "," +
                entry("https://space.vexlo.test", "\"vexlo app\"") + "," +
                entry("https://colon.vexlo.test", "\"vexlo:app\"") + "," +
                entry("https://option.vexlo.test", "\"vexlo --help\"") + "," +
                entry("https://forged.vexlo.test",
                      R"("vexlo\n[2000-01-01T00:00:00Z ERROR vexlo_universal_links] forged")") +
                "]}");
  }
};

struct Case {
  std::string name;
  std::string link;
  std::vector<Invocation> opened;
  std::vector<std::string> records;  // after the start-up record
};

void expect_outcome(const LauncherOutcome& outcome, const Case& c) {
  EXPECT_EQ(outcome.run.exit_status, 0);
  EXPECT_TRUE(outcome.every_line_a_record) << outcome.run.stderr_text.substr(0, 2000);
  EXPECT_TRUE(outcome.opened == c.opened) << "opened " << outcome.opened.size() << " time(s)";
  std::vector<std::string> records{kStartup};
  records.insert(records.end(), c.records.begin(), c.records.end());
  EXPECT_TRUE(outcome.records == records) << outcome.run.stderr_text.substr(0, 2000);
}

std::string opening(const std::string& deep_link) {
  return "INFO link_relay [desktop] opening " + deep_link + " with xdg-open";
}

// The length of a link as opened, whose "<ts>" stands for the 13 digits of the click time.
std::string length_as_opened(const std::string& link) { return std::to_string(link.size() - 4 + 13); }

// A link over one program argument's limit (128 KiB on Linux) starts no opener; each failure is
// logged with the length it is about.
std::string too_long_for_the_app(const std::string& deep_link) {
  return "ERROR vexlo_universal_links failed to launch app for universal link: "
         "AppSpawnFailed(7, generic, \"Argument list too long\"); the deep link is " +
         length_as_opened(deep_link) + " bytes long, too long for the system to hand to xdg-open";
}
std::string too_long_for_the_browser(const std::string& link) {
  return "ERROR vexlo_universal_links failed to open universal link of " + length_as_opened(link) +
         " bytes in the browser";
}

TEST_F(HostileLink, EndsInTheDocumentedOutcome) {
  const std::string origin = "https://vexlo.test";
  // The longest link that still fits one argument of a Linux program (128 KiB), with room for
  // the added items; longer ones are the next test's.
  const std::string long_path(120'000, 'a');
  const std::string bad_protocol_link = "https://space.vexlo.test/design/abc?" + added_items("V");
  // 131,060 bytes fit one argument, but not once the items are added.
  const std::string over_path(131'060 - origin.size() - 1, 'a');
  const std::string over_deep_link = "vexlo://" + over_path + "?" + added_items("V");
  const std::string over_po_path(131'060 - std::string("https://po.vexlo.test/").size(), 'a');
  const std::vector<Case> cases{
      {"a link of 120 kB", origin + "/" + long_path,
       {{"vexlo://" + long_path + "?" + added_items("V")}},
       {opening("vexlo://" + long_path + "?" + added_items("V"))}},
      {"a link that the items push over 128 KiB", origin + "/" + over_path, {},
       {opening(over_deep_link), too_long_for_the_app(over_deep_link),
        too_long_for_the_browser(origin + "/" + over_path + "?" + added_items("null"))}},
      {"a link that the items push over 128 KiB, to the browser", "https://po.vexlo.test/" + over_po_path, {},
       {too_long_for_the_browser("https://po.vexlo.test/" + over_po_path + "?" + added_items("po"))}},
      // The system never hands over such a link; the stand-in's NSURL refuses it as Foundation's
      // does, so there is no link: bucket "bl", nothing to open.
      {"invalid UTF-8", origin + "/caf\xC3(\xFF\xFE", {}, {}},
      {"a raw control character", origin + "/a\x01" "b", {}, {}},
      {"a raw new line forging a record",
       origin + "/a\n[2000-01-01T00:00:00Z ERROR vexlo_universal_links] forged", {}, {}},
      {"a raw escape sequence", origin + "/\x1b[31mred", {}, {}},
      {"DEL", origin + "/a\x7f", {}, {}},
      // Encoded control characters travel encoded: in the query they are decoded to items and
      // encoded again.
      {"encoded control characters",
       origin + "/a%0Ab?x=%00%0A%1B%7F",
       {{"vexlo://a%0Ab?x=%00%0A%1B%7F&" + added_items("V")}},
       {opening("vexlo://a%0Ab?x=%00%0A%1B%7F&" + added_items("V"))}},
      {"encoded control characters to the browser",
       "https://po.vexlo.test/a%0D%0Ab?x=%0D%0A",
       {{"https://po.vexlo.test/a%0D%0Ab?x=%0D%0A&" + added_items("po")}},
       {}},
      // Every occurrence goes, in the path and in the query alike, in one pass.
      {"the app's origin 6,000 times",
       origin + "/d/" + repeated(origin, 3000) + "?q=" + repeated(origin, 3000),
       {{"vexlo://d/?q=&" + added_items("V")}},
       {opening("vexlo://d/?q=&" + added_items("V"))}},
      {"a protocol with a space",
       "https://space.vexlo.test/design/abc",
       {{"https://space.vexlo.test/design/abc?" + added_items("null")}},
       {"ERROR vexlo_universal_links failed to launch app for universal link: "
        "InvalidAppConfiguration(\"bad URL: vexlo app://design/abc?" + added_items("V") + "\")"}},
      {"a protocol that would read as an option",
       "https://option.vexlo.test/x",
       {{"https://option.vexlo.test/x?" + added_items("null")}},
       {"ERROR vexlo_universal_links failed to launch app for universal link: "
        "InvalidAppConfiguration(\"bad URL: vexlo --help://x?" + added_items("V") + "\")"}},
      // The protocol's new line is escaped in the record, so it forges no record of its own.
      {"a protocol with a new line and a forged record",
       "https://forged.vexlo.test/x",
       {{"https://forged.vexlo.test/x?" + added_items("null")}},
       {"ERROR vexlo_universal_links failed to launch app for universal link: "
        "InvalidAppConfiguration(\"bad URL: vexlo\\n[2000-01-01T00:00:00Z ERROR "
        "vexlo_universal_links] forged://x?" + added_items("V") + "\")"}},
      // The link's first path segment becomes the deep link's host, and nothing else: what would
      // read as credentials or a port there is percent-encoded.
      {"a path that would be credentials", origin + "/user:pass@evil.com/x",
       {{"vexlo://user%3Apass%40evil.com/x?" + added_items("V")}},
       {opening("vexlo://user%3Apass%40evil.com/x?" + added_items("V"))}},
      {"a path that would end in an empty user", origin + "/@evil.com",
       {{"vexlo://%40evil.com?" + added_items("V")}}, {opening("vexlo://%40evil.com?" + added_items("V"))}},
      // A web link reads the backslash as the start of its path.
      {"a backslash before the path", origin + "\\@evil.com/",
       {{"vexlo://%40evil.com/?" + added_items("V")}}, {opening("vexlo://%40evil.com/?" + added_items("V"))}},
      {"a path that would be a port", origin + "/design:8080/x",
       {{"vexlo://design%3A8080/x?" + added_items("V")}},
       {opening("vexlo://design%3A8080/x?" + added_items("V"))}},
      {"a path that would be an IPv6 address", origin + "/[::1]/x",
       {{"vexlo://%5B%3A%3A1%5D/x?" + added_items("V")}},
       {opening("vexlo://%5B%3A%3A1%5D/x?" + added_items("V"))}},
      // "vexlo:app://..." is a URL of the scheme vexlo with an opaque path: it goes to the app
      // registered for vexlo, which is where every deep link goes.
      {"a protocol with a colon",
       "https://colon.vexlo.test/design/abc",
       {{"vexlo:app://design/abc?" + added_items("V")}},
       {opening("vexlo:app://design/abc?" + added_items("V"))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_outcome(launch(VEXLO_UNIVERSAL_LINKS_BINARY, {c.link}), c);
  }
}

// The log filter's message pattern is matched against records that hold the whole link. A pattern
// that consumes the link (".*") must not exhaust the stack, and one that backtracks badly must not
// keep the launcher from finishing; the link is routed either way.
TEST_F(HostileLink, LogFilterPatternOnALongLink) {
  const std::string long_path(120'000, 'a');
  const std::string deep_link = "vexlo://" + long_path + "?" + added_items("V");
  const struct {
    const char* filter;
    bool written;  // whether the launch record must pass; a pattern the engine gives up on drops it
  } cases[] = {
      {"info/opening.*V", true},
      {"info/^(a|aa)+$", false},
      {"info/(a*)*b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    const LauncherOutcome outcome = launch(VEXLO_UNIVERSAL_LINKS_BINARY, {"https://vexlo.test/" + long_path},
                                           {{"VEXLO_LOG", c.filter}});
    EXPECT_EQ(outcome.run.exit_status, 0);
    EXPECT_TRUE(outcome.opened == std::vector<Invocation>{{deep_link}});
    EXPECT_TRUE(outcome.every_line_a_record);
    if (c.written) {
      EXPECT_TRUE(outcome.records == std::vector<std::string>{opening(deep_link)});
    } else {
      EXPECT_LE(outcome.records.size(), 1U);
    }
  }
}

// A link of 1 MB cannot be a program argument on Linux (128 KiB at most), so this launcher reads
// it from a file and hands it to the delegate as the Mac would. The opener cannot take it either:
// the launch fails with E2BIG, the browser fallback fails the same way, each failure is logged
// with the length it is about, and nothing is started.
TEST_F(HostileLink, LinkOfOneMegabyte) {
  const std::string path(1 << 20, 'a');
  const std::string link_file = (temp_.path() / "link").string();
  const struct {
    const char* name;
    std::string link;
    std::vector<std::string> records;
  } cases[] = {
      {"to the app", "https://vexlo.test/" + path,
       {opening("vexlo://" + path + "?" + added_items("V")),
        too_long_for_the_app("vexlo://" + path + "?" + added_items("V")),
        too_long_for_the_browser("https://vexlo.test/" + path + "?" + added_items("null"))}},
      {"to the browser", "https://po.vexlo.test/" + path,
       {too_long_for_the_browser("https://po.vexlo.test/" + path + "?" + added_items("po"))}},
      {"without a URL", std::string(1 << 20, '\x01'), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::write_file(link_file, c.link);
    expect_outcome(launch(VEXLO_LAUNCHER_DRIVER, {}, {{"VEXLO_TEST_LINK_FILE", link_file}}),
                   {c.name, c.link, {}, c.records});
  }
}

// The routines take any bytes through their C interface, also ones no NSURL would hold: invalid
// UTF-8 becomes U+FFFD, tabs and new lines are dropped by the URL parser, and other control
// characters are percent-encoded, so the opener gets one clean argument.
TEST_F(HostileLink, RoutinesTakeAnyBytes) {
  const test_support::ScopedEnv home_env("HOME", home().string());
  const test_support::ScopedEnv path_env("PATH", (temp_.path() / "bin").string() + ":" + std::getenv("PATH"));
  const test_support::CapturedLog log{std::string(universal_links::kAppLogTarget)};
  const test_support::CapturedLog relay_log{"link_relay"};
  const struct {
    const char* link;
    const char* deep_link;
  } cases[] = {
      {"https://vexlo.test/caf\xC3(\xFF\xFE", "vexlo://caf%EF%BF%BD(%EF%BF%BD%EF%BF%BD"},
      {"https://vexlo.test/d/a\x01" "b\tc\nd\re\x1b[31m", "vexlo://d/a%01bcde%1B[31m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    test_support::clear_invocations(records_dir());
    EXPECT_STREQ(get_universal_link_bucket(c.link), "V");
    EXPECT_FALSE(has_conflicting_open_in_app_prefs(c.link));
    EXPECT_TRUE(try_universal_link(c.link));
    ASSERT_TRUE(test_support::reap_children());
    EXPECT_EQ(test_support::read_invocations(records_dir()),
              std::vector<Invocation>{{c.deep_link}});
  }
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

// Runs the launcher with standard error on a pipe whose reader is already gone; the exit status,
// or -1 when it did not end normally within the limit.
int run_with_stderr_reader_gone(const std::string& link, const std::map<std::string, std::string>& environment) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
  close(pipe_ends[0]);
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : environment) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = VEXLO_UNIVERSAL_LINKS_BINARY;
  std::string argument = link;
  char* argv[] = {program.data(), argument.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 2);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  if (error != 0) return -1;
  for (int waited = 0; waited < 2000; ++waited) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(10'000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// The launcher's mended cases, each through the real program: a link's own query keeps its
// encoded text, a link in capitals or with the default port or with credentials gives the
// canonical deep link, an executable path with a NUL in it is no executable, a log filter
// without a level keeps errors, numbers beyond range under ignored keys leave the state file
// usable, only web links are opened, and a closed standard error does not lose the link.
TEST_F(HostileLink, MendedCasesEndInTheSoundOutcome) {
  const std::string nul_app = app().string() + "\\u0000.trailing";
  write_state(R"({"unknown":18446744073709551616,"huge":[1.8e308,-1e400],"apps":[)" + entry("https://vexlo.test") +
              "," + entry("https://po.vexlo.test", "\"vexlo\"", "{}") + "," +
              R"({"appOrigin":"https://nul.vexlo.test","executablePath":")" + nul_app +
              R"(","protocol":"vexlo","userOpenInAppPrefs":{"a":true},"extra":-99999999999999999999999})" + "]}");
  const std::string not_found = "ERROR vexlo_universal_links failed to launch app for universal link: AppNotFound";
  const std::string not_web = "WARN vexlo_universal_links ignoring a link that is not an http or https link";
  const auto misspelt = [](const std::string& words) {
    return "warning: unknown VEXLO_LOG level" + words +
           " (the levels are off, error, warn, info, debug and trace), keeping the error level";
  };
  const std::string slow_pattern = repeated("(a?)", 1000) + std::string(1000, 'a');
  const struct {
    std::string name;
    std::string link;
    std::map<std::string, std::string> environment;
    std::vector<Invocation> opened;
    std::vector<std::string> records;
  } cases[] = {
      {"a plus sign to the browser stays a plus sign", "https://po.vexlo.test/search?q=red+shoes", {},
       {{"https://po.vexlo.test/search?q=red+shoes&" + added_items("po")}}, {kStartup}},
      {"an encoded plus sign to the app stays encoded", "https://vexlo.test/search?q=a%2Bb+c", {},
       {{"vexlo://search?q=a%2Bb+c&" + added_items("V")}},
       {kStartup, opening("vexlo://search?q=a%2Bb+c&" + added_items("V"))}},
      {"capitals and the default port", "https://VEXLO.Test:443/design/abc", {},
       {{"vexlo://design/abc?" + added_items("V")}}, {kStartup, opening("vexlo://design/abc?" + added_items("V"))}},
      {"credentials are not forwarded", "https://user:secret@vexlo.test/design/abc", {},
       {{"vexlo://design/abc?" + added_items("V")}}, {kStartup, opening("vexlo://design/abc?" + added_items("V"))}},
      {"an executable path with a NUL", "https://nul.vexlo.test/x", {},
       {{"https://nul.vexlo.test/x?" + added_items("null")}}, {kStartup, not_found}},
      {"a filter of only a pattern keeps errors", "https://nul.vexlo.test/x", {{"VEXLO_LOG", "/launch"}},
       {{"https://nul.vexlo.test/x?" + added_items("null")}}, {not_found}},
      {"a filter of only a bad entry keeps errors", "https://nul.vexlo.test/x", {{"VEXLO_LOG", "bogus=level"}},
       {{"https://nul.vexlo.test/x?" + added_items("null")}},
       {"warning: invalid VEXLO_LOG entry 'bogus=level', ignoring it", not_found}},
      {"a misspelt level keeps errors", "https://nul.vexlo.test/x", {{"VEXLO_LOG", "warning"}},
       {{"https://nul.vexlo.test/x?" + added_items("null")}}, {misspelt(" 'warning'"), not_found}},
      {"a level cut short keeps errors", "https://nul.vexlo.test/x", {{"VEXLO_LOG", "inf"}},
       {{"https://nul.vexlo.test/x?" + added_items("null")}}, {misspelt(" 'inf'"), not_found}},
      {"misspelt levels are reported once", "https://nul.vexlo.test/x", {{"VEXLO_LOG", "errors,inf,errors"}},
       {{"https://nul.vexlo.test/x?" + added_items("null")}}, {misspelt("s 'errors', 'inf'"), not_found}},
      // "(a?)" written a thousand times spent seconds on each record; it is refused unread.
      {"an over-long filter pattern", "https://nul.vexlo.test/x", {{"VEXLO_LOG", "error/" + slow_pattern}},
       {{"https://nul.vexlo.test/x?" + added_items("null")}},
       {"warning: invalid regex filter in VEXLO_LOG (5000 bytes long, over the 1024 that a filter may have), "
        "ignoring it",
        not_found}},
      {"a file link", "file:///etc/passwd", {}, {}, {kStartup, not_web}},
      {"a script link", "javascript:alert(1)", {}, {}, {kStartup, not_web}},
      {"a share link", "smb://server/share", {}, {}, {kStartup, not_web}},
      {"a desktop scheme", "vexlo://design/abc", {}, {}, {kStartup, not_web}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LauncherOutcome outcome = launch(VEXLO_UNIVERSAL_LINKS_BINARY, {c.link}, c.environment);
    EXPECT_EQ(outcome.run.exit_status, 0);
    EXPECT_TRUE(outcome.opened == c.opened) << "opened " << outcome.opened.size() << " time(s)"
                                            << (outcome.opened.empty() ? "" : ": " + outcome.opened.front().front());
    EXPECT_TRUE(outcome.records == c.records) << outcome.run.stderr_text;
  }

  // Standard error on a pipe whose reader is gone: the records fail, the link still opens.
  test_support::clear_invocations(records_dir());
  EXPECT_EQ(run_with_stderr_reader_gone("https://vexlo.test/design/abc",
                                        {{"HOME", home().string()},
                                         {"PATH", (temp_.path() / "bin").string() + ":" + std::getenv("PATH")}}),
            0);
  ASSERT_TRUE(test_support::reap_children());
  std::vector<Invocation> opened;
  for (Invocation invocation : test_support::read_invocations(records_dir())) {
    for (std::string& argument : invocation) argument = without_timestamp(argument);
    opened.push_back(std::move(invocation));
  }
  EXPECT_TRUE(opened == std::vector<Invocation>{{"vexlo://design/abc?" + added_items("V")}});
}

}  // namespace
}  // namespace faults
