// The launcher's log filter, read from VEXLO_LOG: comma-separated directives, each "level" (every
// target) or "target=level" (targets that start with "target"), optionally followed by "/regex"
// that a message must contain a match of. A bare word that is not a level but that one of the
// launcher's targets starts with enables those targets at every level; any other bare word is a
// level misspelt ("warning", "inf") and keeps errors written. Levels: off, error, warn, info,
// debug, trace (any case).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace universal_links {

// The launcher's targets: its own routines', and link_relay's, which starts the opener.
inline constexpr std::string_view kLogTargets[] = {"vexlo_universal_links", "link_relay"};

// Ordered from quietest to chattiest: a record passes when its level is <= the target's level.
enum class LogLevel : std::uint8_t { Off, Error, Warn, Info, Debug, Trace };

struct LogDirective {
  std::string target;  // empty: every target
  LogLevel level;

  friend bool operator==(const LogDirective&, const LogDirective&) = default;
};

struct LogFilter {
  std::vector<LogDirective> directives;
  std::optional<std::string> message_pattern;

  // The longest directive target that `target` starts with decides (the later one of equals);
  // with no directive matching, nothing is written. Without any directive, errors are written.
  [[nodiscard]] LogLevel level_for(std::string_view target) const;
};

// Entries that cannot be read are skipped, each with a warning text appended to `warnings`; bare
// words that are neither a level nor a target get one warning text between them.
[[nodiscard]] LogFilter parse_log_filter(std::string_view filter_text, std::vector<std::string>* warnings = nullptr);

[[nodiscard]] std::optional<LogLevel> parse_log_level(std::string_view name);

}  // namespace universal_links
