// A scratch world for running the launcher on hostile input: a temporary HOME with a state file,
// a present app executable, and a recording xdg-open first on PATH that stands for both the
// deep-link opener and the browser. A run gives the exit status, the log records and every
// opener start (with the click timestamp replaced by "<ts>").
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "test_support.h"

namespace faults {

using namespace std::chrono_literals;

struct LauncherOutcome {
  test_support::RunResult run;
  std::vector<std::string> records;  // "LEVEL target message", timestamps as "<ts>"
  std::vector<test_support::Invocation> opened;
  bool every_line_a_record = true;  // no line of standard error was forged or split
};

class LauncherEnv : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::become_subreaper(); }

  void SetUp() override {
    test_support::write_file(app(), "");
    test_support::write_recording_opener(temp_.path() / "bin", "xdg-open", records_dir());
  }

  [[nodiscard]] std::filesystem::path home() const { return temp_.path() / "home"; }
  [[nodiscard]] std::filesystem::path app() const { return temp_.path() / "Vexlo.app"; }
  [[nodiscard]] std::filesystem::path records_dir() const { return temp_.path() / "records"; }
  [[nodiscard]] std::filesystem::path state_file() const {
    return home() / "Library/Application Support/Vexlo/desktop_state.json";
  }

  // One entry of "apps"; `prefs` and `protocol` are JSON texts.
  [[nodiscard]] std::string entry(const std::string& origin, const std::string& protocol = "\"vexlo\"",
                                  const std::string& prefs = R"({"a":true})") const {
    return R"({"appOrigin":")" + origin + R"(","executablePath":")" + app().string() +
           R"(","protocol":)" + protocol + R"(,"userOpenInAppPrefs":)" + prefs + "}";
  }

  void write_state(const std::string& json) const { test_support::write_desktop_state(home(), json); }

  // Runs `program` with `args`; HOME is the scratch home unless `environment` says otherwise
  // (an empty value leaves HOME out).
  LauncherOutcome launch(const std::string& program, const std::vector<std::string>& args,
                         std::map<std::string, std::string> environment = {},
                         std::chrono::milliseconds limit = 20s) const {
    environment.emplace("HOME", home().string());
    if (environment["HOME"].empty()) environment.erase("HOME");
    environment.emplace("PATH", (temp_.path() / "bin").string() + ":" + std::getenv("PATH"));
    test_support::clear_invocations(records_dir());
    LauncherOutcome outcome{test_support::run_program(program, args, environment, limit), {}, {}, true};
    EXPECT_FALSE(outcome.run.timed_out);
    EXPECT_TRUE(test_support::reap_children()) << "an opener is still running";
    // Only the short head of a line goes through std::regex, whose matching recurses once per
    // character and would overflow the stack on a record holding a long link.
    static const std::regex head(R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ ([A-Z]+) ([a-z_]+)\] )");
    std::istringstream lines(outcome.run.stderr_text);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t end = line.find("] ");
      std::smatch match;
      const std::string start = end == std::string::npos ? line : line.substr(0, end + 2);
      if (end != std::string::npos && std::regex_match(start, match, head)) {
        outcome.records.push_back(without_timestamp(match[1].str() + " " + match[2].str() + " " +
                                                    line.substr(end + 2)));
      } else {
        outcome.every_line_a_record = false;
        outcome.records.push_back(line);
      }
    }
    for (test_support::Invocation invocation : test_support::read_invocations(records_dir())) {
      for (std::string& argument : invocation) argument = without_timestamp(argument);
      outcome.opened.push_back(std::move(invocation));
    }
    return outcome;
  }

  static std::string without_timestamp(std::string text) {
    static constexpr std::string_view name = "desktop-link-click-timestamp=";
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      const std::size_t digits = at + name.size();
      std::size_t end = digits;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      if (end - digits == 13) text.replace(digits, 13, "<ts>");
    }
    return text;
  }

  test_support::TempDir temp_;
};

inline constexpr const char* kStartup = "INFO vexlo_universal_links starting vexlo universal links app";

// The added items as they appear after the link's own query.
inline std::string added_items(const std::string& bucket) {
  return "desktop-link-click-timestamp=<ts>&desktop-ul-exp-bucket=" + bucket;
}

}  // namespace faults
