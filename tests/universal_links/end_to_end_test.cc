// Runs the real launcher the way the system would start it for a universal link, with a temporary
// home and a recording xdg-open first on PATH (it stands for both the deep-link opener and the
// browser).
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"

#ifndef VEXLO_UNIVERSAL_LINKS_BINARY
#error "the build passes the launcher's path"
#endif

namespace {

using namespace std::chrono_literals;
using test_support::Invocation;
using test_support::RunResult;
using test_support::TempDir;

// Matches one log line: a bracketed UTC timestamp to the second, an upper-case level and a
// lower-case target, then the message; groups 2 to 4 are kept and the time is dropped.
const std::regex kRecord(R"(\[(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ) ([A-Z]+) ([a-z_]+)\] (.*))");
// Finds the millisecond stamp the launcher adds to a link, so its digits can be checked against
// the run's time window and then masked.
const std::regex kTimestamp("desktop-link-click-timestamp=([0-9]+)");

// The records of a run as "LEVEL target message"; a line of another form stays as it is.
std::vector<std::string> records_of(const std::string& stderr_text) {
  std::vector<std::string> records;
  std::istringstream lines(stderr_text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    // A line that does not match, such as one with colour codes around the level, is kept whole so
    // a failed comparison shows it as it was.
    records.push_back(std::regex_match(line, match, kRecord)
                          ? match[2].str() + " " + match[3].str() + " " + match[4].str()
                          : line);
  }
  return records;
}

// Wall-clock milliseconds since the epoch, the unit of the stamp that must fall between the
// readings taken around a run.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Per test, temp_ holds the home folder, the app file, the bin folder of the recording opener and
// the records folder; launch ties them together for one run.
class EndToEndTest : public ::testing::Test {
 protected:
  // Runs once before any test of the suite; launch relies on it when it calls reap_children to
  // check that no opener is left running.
  static void SetUpTestSuite() { test_support::become_subreaper(); }

  void SetUp() override {
    // An empty file is enough: only its existence separates vexlo.test from missing.vexlo.test,
    // whose executable path is never created.
    test_support::write_file(app(), "");
    test_support::write_recording_opener(temp_.path() / "bin", "xdg-open", records());
    const std::string present = app().string();
    const std::string missing = (temp_.path() / "gone/Vexlo.app").string();
    // Four origins cover the routes: every user prefers the app, the executable is missing, no
    // preferences at all, and users that disagree; any other origin has no entry.
    test_support::write_desktop_state(home(), R"({"apps":[
      {"appOrigin":"https://vexlo.test","executablePath":")" + present + R"(","protocol":"vexlo","userOpenInAppPrefs":{"a":true,"b":true}},
      {"appOrigin":"https://missing.vexlo.test","executablePath":")" + missing + R"(","protocol":"vexlo","userOpenInAppPrefs":{"a":true}},
      {"appOrigin":"https://po.vexlo.test","executablePath":")" + present + R"(","protocol":"vexlo","userOpenInAppPrefs":{}},
      {"appOrigin":"https://conflict.vexlo.test","executablePath":")" + present + R"(","protocol":"vexlo","userOpenInAppPrefs":{"a":true,"b":false}}
    ]})");
  }

  std::filesystem::path home() const { return temp_.path() / "home"; }
  std::filesystem::path app() const { return temp_.path() / "Vexlo.app"; }
  std::filesystem::path records() const { return temp_.path() / "records"; }

  // records holds the stderr lines as records_of reduces them; opened holds each recorded opener
  // call in order.
  struct Outcome {
    RunResult run;
    std::vector<std::string> records;
    std::vector<Invocation> opened;  // timestamps replaced by "<ts>" after checking them
  };

  Outcome launch(const std::vector<std::string>& args, std::map<std::string, std::string> environment = {}) {
    // emplace keeps a HOME or PATH the caller passed; bin goes first on PATH so the recording
    // xdg-open shadows any other.
    environment.emplace("HOME", home().string());
    environment.emplace("PATH", (temp_.path() / "bin").string() + ":" + std::getenv("PATH"));
    // Drops recordings of an earlier launch in the same test, so each outcome sees only its own
    // calls.
    test_support::clear_invocations(records());
    // The stamp is taken during the run, so it must lie between the two readings: with before 1000
    // and after 1800, any stamp from 1000 to 1800 passes.
    const std::int64_t before = now_ms();
    Outcome outcome{test_support::run_program(VEXLO_UNIVERSAL_LINKS_BINARY, args, environment), {}, {}};
    const std::int64_t after = now_ms();
    EXPECT_FALSE(outcome.run.timed_out);
    EXPECT_TRUE(test_support::reap_children()) << "an opener is still running";
    outcome.records = records_of(outcome.run.stderr_text);
    for (Invocation invocation : test_support::read_invocations(records())) {
      for (std::string& argument : invocation) {
        std::smatch match;
        if (std::regex_search(argument, match, kTimestamp)) {
          const std::int64_t stamp = std::stoll(match[1].str());
          EXPECT_GE(stamp, before) << argument;
          EXPECT_LE(stamp, after) << argument;
          // After the range check the digits become <ts>, so the expected calls can be written as
          // fixed strings.
          argument = std::regex_replace(argument, kTimestamp, "desktop-link-click-timestamp=<ts>");
        }
      }
      outcome.opened.push_back(std::move(invocation));
    }
    return outcome;
  }

  TempDir temp_;
};

// The first record of every run logged at info level, in the form records_of gives it.
constexpr const char* kStartup = "INFO vexlo_universal_links starting vexlo universal links app";

TEST_F(EndToEndTest, RoutesEachKindOfLink) {
  // Each case launches with only the link; the two stamped links expect no opener call, so a link
  // already carrying desktop-link-click-timestamp, with or without a value, is left alone.
  const struct {
    const char* name;
    const char* link;
    std::vector<Invocation> opened;
    std::vector<std::string> records;
  } cases[] = {
      {"every user prefers the app: the app opens through its deep link",
       "https://vexlo.test/design/abc?x=1",
       {{"vexlo://design/abc?x=1&desktop-link-click-timestamp=<ts>&desktop-ul-exp-bucket=V"}},
       {kStartup,
        "INFO link_relay [desktop] opening vexlo://design/abc?x=1&desktop-link-click-timestamp=<ts>&desktop-ul-exp-bucket=V"
        " with xdg-open"}},
      {"the app's executable is gone: the browser, with bucket null",
       "https://missing.vexlo.test/file/1",
       {{"https://missing.vexlo.test/file/1?desktop-link-click-timestamp=<ts>&desktop-ul-exp-bucket=null"}},
       {kStartup, "ERROR vexlo_universal_links failed to launch app for universal link: AppNotFound"}},
      {"no preferences: po, the link's own items first",
       "https://po.vexlo.test/a?b=c%20d&e=%2F#frag",
       {{"https://po.vexlo.test/a?b=c%20d&e=%2F&desktop-link-click-timestamp=<ts>&desktop-ul-exp-bucket=po#frag"}},
       {kStartup}},
      {"preferences disagree: po with the conflict item",
       "https://conflict.vexlo.test/",
       {{"https://conflict.vexlo.test/?desktop-link-click-timestamp=<ts>&desktop-ul-exp-bucket=po"
         "&desktop-ul-pref-conflict=1"}},
       {kStartup}},
      {"no entry for the origin: bl",
       "https://elsewhere.test/page",
       {{"https://elsewhere.test/page?desktop-link-click-timestamp=<ts>&desktop-ul-exp-bucket=bl"}},
       {kStartup}},
      {"not a URL by the URL Standard: logged, then bl",
       "https://vexlo.test:99999/x",
       {{"https://vexlo.test:99999/x?desktop-link-click-timestamp=<ts>&desktop-ul-exp-bucket=bl"}},
       {kStartup,
        "ERROR vexlo_universal_links failed to look up universal link bucket: InvalidUrlParameter(InvalidPort)",
        "ERROR vexlo_universal_links failed to look up conflicting open-in-app preferences: "
        "InvalidUrlParameter(InvalidPort)"}},
      {"already stamped: nothing at all",
       "https://vexlo.test/x?a=1&desktop-link-click-timestamp=5",
       {},
       {kStartup}},
      {"stamped elsewhere in the query, without a value",
       "https://elsewhere.test/x?desktop-link-click-timestamp&a=1",
       {},
       {kStartup}},
  };
  // Buckets in the expectations: V when the app opens through its protocol link, null when its
  // executable is missing, po when the users have no single preference, bl when no entry matches
  // or the link fails to parse; a conflict adds desktop-ul-pref-conflict=1, and the fragment stays
  // last.
  for (const auto& c : cases) {
    const Outcome outcome = launch({c.link});
    EXPECT_EQ(outcome.run.exit_status, 0) << c.name;
    EXPECT_EQ(outcome.opened, c.opened) << c.name;
    std::vector<std::string> records = outcome.records;
    // Log records quote the stamped link, so they are masked the same way as the calls before
    // comparing.
    for (std::string& record : records) record = std::regex_replace(record, kTimestamp, "desktop-link-click-timestamp=<ts>");
    EXPECT_EQ(records, c.records) << c.name << "\n" << outcome.run.stderr_text;
  }
}

TEST_F(EndToEndTest, LogFilterComesFromTheEnvironment) {
  // VEXLO_LOG takes a level alone, target=level pairs, comma-separated lists, and level/text,
  // where the text must occur in the message; the opener runs whatever is logged.
  const struct {
    const char* filter;
    std::size_t records;
    const char* first;
  } cases[] = {
      {"error", 0, ""},
      {"link_relay=info", 1, "INFO link_relay [desktop] opening"},
      {"info/opening", 1, "INFO link_relay [desktop] opening"},
      {"warn,vexlo_universal_links=info", 1, kStartup},
      {"trace", 2, kStartup},
  };
  for (const auto& c : cases) {
    const Outcome outcome = launch({"https://vexlo.test/design/abc"}, {{"VEXLO_LOG", c.filter}});
    EXPECT_EQ(outcome.opened.size(), 1U);
    ASSERT_EQ(outcome.records.size(), c.records) << c.filter << "\n" << outcome.run.stderr_text;
    if (c.records > 0) {
      EXPECT_TRUE(outcome.records.front().starts_with(c.first)) << c.filter;
    }
  }
}

TEST_F(EndToEndTest, ColourOnlyOnTheLevelWhenAskedFor) {
  // The link is already stamped, so nothing opens and the startup line is the only output; the
  // pattern wants ANSI green around INFO and plain text everywhere else.
  const Outcome outcome = launch({"https://vexlo.test/x?desktop-link-click-timestamp=1"}, {{"VEXLO_LOG_STYLE", "always"}});
  EXPECT_TRUE(std::regex_match(outcome.run.stderr_text,
                               std::regex(R"(\[[0-9TZ:-]+ \x1b\[32mINFO\x1b\[0m vexlo_universal_links\] starting vexlo universal links app\n)")))
      << outcome.run.stderr_text;
}

TEST_F(EndToEndTest, WithoutALinkQuitsAfterFiveSeconds) {
  const Outcome outcome = launch({});
  EXPECT_EQ(outcome.run.exit_status, 0);
  // An elapsed time of at least five seconds shows the launcher stayed up until its timer instead
  // of exiting at once.
  EXPECT_GE(outcome.run.elapsed, 5s) << "the safety exit fired early";
  EXPECT_TRUE(outcome.opened.empty());
  EXPECT_EQ(outcome.records, std::vector<std::string>{kStartup});
}

TEST_F(EndToEndTest, AnArgumentThatIsNoURLOpensNothing) {
  // The browser link is the argument with "?", the stamp of 13 digits and "&desktop-ul-exp-bucket=bl".
  const auto relative_link_records = [](const std::string& argument) {
    return std::vector<std::string>{
        kStartup,
        "ERROR vexlo_universal_links failed to look up universal link bucket: "
        "InvalidUrlParameter(RelativeUrlWithoutBase)",
        "ERROR vexlo_universal_links failed to look up conflicting open-in-app preferences: "
        "InvalidUrlParameter(RelativeUrlWithoutBase)",
        "ERROR vexlo_universal_links failed to open universal link of " + std::to_string(argument.size() + 68) +
            " bytes in the browser"};
  };
  const struct {
    const char* argument;
    std::vector<std::string> records;
  } cases[] = {
      // Spaces make no URL at all: the routines get no link and say nothing.
      {"not a url", {kStartup}},
      // A text without a scheme is looked up and logged, but never handed to the opener, where
      // it could pass for an option; that nothing opened is logged too.
      {"--version", relative_link_records("--version")},
      {"/design/abc", relative_link_records("/design/abc")},
  };
  // Every case still exits with status 0: an unusable argument is only logged, never turned into a
  // failure status.
  for (const auto& c : cases) {
    const Outcome outcome = launch({c.argument});
    EXPECT_EQ(outcome.run.exit_status, 0) << c.argument;
    EXPECT_TRUE(outcome.opened.empty()) << c.argument;
    EXPECT_EQ(outcome.records, c.records) << c.argument;
  }
}

}  // namespace
