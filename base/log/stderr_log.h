// Log records on standard error, one line each, the same for the launcher and the module:
//   [2026-12-15T11:33:13Z INFO vexlo_universal_links] starting vexlo universal links app
//
// VEXLO_LOG filters (log_filter.h; a program's own default when unset or empty). VEXLO_LOG_STYLE
// picks colour: "always", "never", or "auto" (the default), which follows NO_COLOR,
// CLICOLOR_FORCE, CLICOLOR, whether standard error is a terminal, and TERM.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include <spdlog/common.h>
#include <spdlog/sinks/sink.h>

#include "base/log/log_filter.h"

namespace base {

// The sink that writes the lines, and the filter that sets each target's level.
struct StderrLog {
  std::shared_ptr<spdlog::sinks::sink> sink;
  LogFilter filter;
};

// Reads VEXLO_LOG (or `default_filter`) and VEXLO_LOG_STYLE now; what cannot be read in them is
// said on standard error, as a warning line of its own. `targets` are the program's.
[[nodiscard]] StderrLog open_stderr_log(std::string_view default_filter, std::span<const std::string_view> targets);

[[nodiscard]] spdlog::level::level_enum to_spdlog(LogLevel level);

enum class ColourStyle : std::uint8_t { Auto, Always, Never };

// Unset or unknown values mean Auto.
[[nodiscard]] ColourStyle parse_colour_style(const char* value);

using EnvironmentLookup = std::function<const char*(const char* name)>;

[[nodiscard]] bool use_colour(ColourStyle style, const EnvironmentLookup& environment, bool stderr_is_terminal);

}  // namespace base
