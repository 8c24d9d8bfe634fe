/*
 * Table tests for parse_log_filter, the filter's level_for, use_colour and parse_colour_style.
 * Filter text is split into comma-separated entries with spaces trimmed. Each entry is a bare
 * level, a target, or target=level, and text after the first slash becomes the message pattern.
 * The second test shows how the parsed directives choose a level for each logging target. The
 * colour test passes its own variable lookup, so the process environment is never read or changed.
 */
#include <gtest/gtest.h>

#include <map>

#include "log_filter.h"
#include "logging.h"

namespace {

using universal_links::LogDirective;
using universal_links::LogLevel;
using universal_links::parse_log_filter;

// For "link_relay=debug,warning/x", the first slash splits off the pattern "x". "warning" is not a
// level and no launcher target starts with it, so it counts as a misspelt level: it yields ("",
// Error) and one warning, listed before link_relay's directive though written after it. A level
// stated elsewhere, as in "info,inf", replaces that Error, but the warning is still counted. An
// unreadable level after "=", as in "link_relay=loud", drops the whole entry and adds a warning.
TEST(LogFilter, ParsesDirectivesAndPattern) {
  const struct {
    const char* filter_text;
    std::vector<LogDirective> directives;
    std::optional<std::string> pattern;
    std::size_t warnings;
  } cases[] = {
      {"info", {{"", LogLevel::Info}}, std::nullopt, 0},
      {"ERROR", {{"", LogLevel::Error}}, std::nullopt, 0},
      {"warn,link_relay=trace", {{"", LogLevel::Warn}, {"link_relay", LogLevel::Trace}}, std::nullopt, 0},
      {" off , vexlo = Debug ,", {{"", LogLevel::Off}, {"vexlo", LogLevel::Debug}}, std::nullopt, 0},
      {"link_relay", {{"link_relay", LogLevel::Trace}}, std::nullopt, 0},
      {"link_relay=", {{"link_relay", LogLevel::Trace}}, std::nullopt, 0},
      {"info/opening .* with", {{"", LogLevel::Info}}, "opening .* with", 0},
      {"debug/a/b", {{"", LogLevel::Debug}}, "a/b", 0},
      {"/desktop", {}, "desktop", 0},
      {"link_relay=loud,info", {{"", LogLevel::Info}}, std::nullopt, 1},
      {"a=b=c", {}, std::nullopt, 1},
      // A bare word is a target only when one of the launcher's targets starts with it; any other
      // is a misspelt level, which keeps errors and is reported once however often it occurs.
      {"vexlo", {{"vexlo", LogLevel::Trace}}, std::nullopt, 0},
      {"warning", {{"", LogLevel::Error}}, std::nullopt, 1},
      {"inf,errors,inf", {{"", LogLevel::Error}}, std::nullopt, 1},
      {"link_relay=debug,warning/x", {{"", LogLevel::Error}, {"link_relay", LogLevel::Debug}}, "x", 1},
      {"info,inf", {{"", LogLevel::Info}}, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    // Each problem found while parsing is appended to this vector as one warning.
    const auto filter = parse_log_filter(c.filter_text, &warnings);
    EXPECT_EQ(filter.directives, c.directives) << c.filter_text;
    EXPECT_EQ(filter.message_pattern, c.pattern) << c.filter_text;
    EXPECT_EQ(warnings.size(), c.warnings) << c.filter_text;
  }
}

// A directive applies to a target when its name is a prefix of that target, and the longest such
// name wins. For "link=warn,link_relay=trace,info", the target "link_relay" is matched by "",
// "link" and "link_relay", so it gets Trace. The target "vexlo_universal_links" is matched only by
// the bare "info". A filter with no usable level at all falls back to Error for every target.
TEST(LogFilter, TheLongestMatchingTargetDecides) {
  const struct {
    const char* filter_text;
    std::map<std::string, LogLevel> levels;
  } cases[] = {
      {"info", {{"vexlo_universal_links", LogLevel::Info}, {"link_relay", LogLevel::Info}}},
      {"error", {{"vexlo_universal_links", LogLevel::Error}, {"link_relay", LogLevel::Error}}},
      // Without a bare level, targets no directive names are silent.
      {"link_relay=debug", {{"vexlo_universal_links", LogLevel::Off}, {"link_relay", LogLevel::Debug}}},
      {"link=warn,link_relay=trace,info",
       {{"vexlo_universal_links", LogLevel::Info}, {"link_relay", LogLevel::Trace}, {"link", LogLevel::Warn}}},
      // A target is a prefix of the record's target, not a pattern inside it.
      {"vexlo=error,relay=trace", {{"vexlo_universal_links", LogLevel::Error}, {"link_relay", LogLevel::Off}}},
      // Of two equal targets, the later one.
      {"link_relay=error,link_relay=info", {{"link_relay", LogLevel::Info}}},
      // No level entry at all, whether only a pattern or only unreadable entries: errors pass.
      {"/launch", {{"vexlo_universal_links", LogLevel::Error}, {"link_relay", LogLevel::Error}}},
      {"bogus=level", {{"vexlo_universal_links", LogLevel::Error}, {"link_relay", LogLevel::Error}}},
      {"off", {{"vexlo_universal_links", LogLevel::Off}, {"link_relay", LogLevel::Off}}},
      // A misspelt level keeps errors where no other entry decides; a level that is stated wins.
      {"warning", {{"vexlo_universal_links", LogLevel::Error}, {"link_relay", LogLevel::Error}}},
      {"link_relay=debug,errors", {{"vexlo_universal_links", LogLevel::Error}, {"link_relay", LogLevel::Debug}}},
      {"inf,warn", {{"vexlo_universal_links", LogLevel::Warn}, {"link_relay", LogLevel::Warn}}},
      {"link,inf", {{"vexlo_universal_links", LogLevel::Error}, {"link_relay", LogLevel::Trace}}},
  };
  for (const auto& c : cases) {
    // Called without a warnings vector; warnings are then not collected.
    const auto filter = parse_log_filter(c.filter_text);
    for (const auto& [target, level] : c.levels) EXPECT_EQ(filter.level_for(target), level) << c.filter_text << " " << target;
  }
}

// Always and Never decide whatever the variables say. With Auto, a non-empty NO_COLOR turns colour
// off even over CLICOLOR_FORCE. Otherwise, a CLICOLOR_FORCE other than "0" turns it on without a
// terminal. Otherwise colour needs a terminal and a TERM that is set and not "dumb", and
// CLICOLOR=0 turns it off.
TEST(LogColour, FollowsStyleThenConventionalVariables) {
  using universal_links::ColourStyle;
  const struct {
    ColourStyle style;
    std::map<std::string, std::string> environment;
    bool terminal;
    bool colour;
  } cases[] = {
      {ColourStyle::Always, {{"NO_COLOR", "1"}}, false, true},
      {ColourStyle::Never, {{"CLICOLOR_FORCE", "1"}, {"TERM", "xterm"}}, true, false},
      {ColourStyle::Auto, {{"TERM", "xterm"}}, true, true},
      {ColourStyle::Auto, {{"TERM", "xterm"}}, false, false},
      {ColourStyle::Auto, {{"TERM", "dumb"}}, true, false},
      {ColourStyle::Auto, {}, true, false},
      {ColourStyle::Auto, {{"TERM", "xterm"}, {"NO_COLOR", "1"}}, true, false},
      {ColourStyle::Auto, {{"TERM", "xterm"}, {"NO_COLOR", ""}}, true, true},
      {ColourStyle::Auto, {{"CLICOLOR_FORCE", "1"}}, false, true},
      {ColourStyle::Auto, {{"CLICOLOR_FORCE", "0"}}, false, false},
      {ColourStyle::Auto, {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, false, false},
      {ColourStyle::Auto, {{"CLICOLOR", "0"}, {"TERM", "xterm"}}, true, false},
      {ColourStyle::Auto, {{"CLICOLOR", "1"}, {"TERM", "xterm"}}, true, true},
  };
  for (const auto& c : cases) {
    // Returns nullptr for names missing from the case's map, as getenv does for unset variables.
    const auto lookup = [&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(universal_links::use_colour(c.style, lookup, c.terminal), c.colour)
        << static_cast<int>(c.style) << " terminal=" << c.terminal << " vars=" << c.environment.size();
  }
  // Unset or unknown style text falls back to Auto.
  EXPECT_EQ(universal_links::parse_colour_style(nullptr), ColourStyle::Auto);
  EXPECT_EQ(universal_links::parse_colour_style("always"), ColourStyle::Always);
  EXPECT_EQ(universal_links::parse_colour_style("never"), ColourStyle::Never);
  EXPECT_EQ(universal_links::parse_colour_style("sometimes"), ColourStyle::Auto);
}

}  // namespace
