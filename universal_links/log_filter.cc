#include "log_filter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace universal_links {
namespace {

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool names_a_target(std::string_view word) {
  return std::ranges::any_of(kLogTargets, [word](std::string_view target) { return target.starts_with(word); });
}

// One entry, already trimmed and not empty. A bare word that is neither a level nor a target goes
// to `unknown_levels`.
std::optional<LogDirective> parse_directive(std::string_view entry, std::vector<std::string>* warnings,
                                            std::vector<std::string_view>& unknown_levels) {
  const std::size_t equals = entry.find('=');
  if (equals == std::string_view::npos) {
    if (std::optional<LogLevel> level = parse_log_level(entry)) return LogDirective{"", *level};
    if (names_a_target(entry)) return LogDirective{std::string(entry), LogLevel::Trace};
    if (std::ranges::find(unknown_levels, entry) == unknown_levels.end()) unknown_levels.push_back(entry);
    return std::nullopt;
  }
  const std::string_view target = trim(entry.substr(0, equals));
  const std::string_view level_text = trim(entry.substr(equals + 1));
  if (level_text.find('=') != std::string_view::npos) {
    if (warnings) warnings->push_back("invalid VEXLO_LOG entry '" + std::string(entry) + "', ignoring it");
    return std::nullopt;
  }
  if (level_text.empty()) return LogDirective{std::string(target), LogLevel::Trace};
  if (std::optional<LogLevel> level = parse_log_level(level_text)) return LogDirective{std::string(target), *level};
  if (warnings) {
    warnings->push_back("invalid VEXLO_LOG entry '" + std::string(entry) + "', ignoring it");
  }
  return std::nullopt;
}

}  // namespace

std::optional<LogLevel> parse_log_level(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, LogLevel>, 6> kLevels{{
      {"off", LogLevel::Off},
      {"error", LogLevel::Error},
      {"warn", LogLevel::Warn},
      {"info", LogLevel::Info},
      {"debug", LogLevel::Debug},
      {"trace", LogLevel::Trace},
  }};
  for (const auto& [level_name, level] : kLevels) {
    if (equals_ignoring_case(name, level_name)) return level;
  }
  return std::nullopt;
}

LogFilter parse_log_filter(std::string_view filter_text, std::vector<std::string>* warnings) {
  LogFilter filter;
  // The regex may itself contain "/", so only the first one separates.
  const std::size_t slash = filter_text.find('/');
  if (slash != std::string_view::npos) filter.message_pattern = std::string(filter_text.substr(slash + 1));
  std::string_view entries = filter_text.substr(0, slash);

  std::vector<std::string_view> unknown_levels;
  while (true) {
    const std::size_t comma = entries.find(',');
    const std::string_view entry = trim(entries.substr(0, comma));
    if (!entry.empty()) {
      if (std::optional<LogDirective> directive = parse_directive(entry, warnings, unknown_levels)) {
        filter.directives.push_back(std::move(*directive));
      }
    }
    if (comma == std::string_view::npos) break;
    entries = entries.substr(comma + 1);
  }
  if (unknown_levels.empty()) return filter;

  // "warning" read as a target would match none and silence every record, errors included: a
  // misspelt level keeps the error level for the targets no other entry names, unless the filter
  // states a level of its own.
  const bool states_a_level =
      std::ranges::any_of(filter.directives, [](const LogDirective& directive) { return directive.target.empty(); });
  if (!states_a_level) filter.directives.insert(filter.directives.begin(), LogDirective{"", LogLevel::Error});
  if (warnings) {
    std::string warning = unknown_levels.size() == 1 ? "unknown VEXLO_LOG level " : "unknown VEXLO_LOG levels ";
    for (std::size_t i = 0; i < unknown_levels.size(); ++i) {
      warning.append(i == 0 ? "'" : ", '").append(unknown_levels[i]).append("'");
    }
    warning += " (the levels are off, error, warn, info, debug and trace), ";
    if (!states_a_level) {
      warning += "keeping the error level";
    } else {
      warning += unknown_levels.size() == 1 ? "ignoring it" : "ignoring them";
    }
    warnings->push_back(std::move(warning));
  }
  return filter;
}

LogLevel LogFilter::level_for(std::string_view target) const {
  // A filter of only a pattern ("/launch"), or whose every entry was unreadable ("bogus=level"),
  // must not silence the errors of the very run that is being looked into.
  if (directives.empty()) return LogLevel::Error;
  const LogDirective* best = nullptr;
  for (const LogDirective& directive : directives) {
    if (!target.starts_with(directive.target)) continue;
    if (best == nullptr || directive.target.size() >= best->target.size()) best = &directive;
  }
  return best ? best->level : LogLevel::Off;
}

}  // namespace universal_links
