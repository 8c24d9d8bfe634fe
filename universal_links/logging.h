// The launcher's log: one spdlog logger per target, all writing to standard error through one
// sink, one line per record:
//   [2026-12-15T11:33:13Z INFO vexlo_universal_links] starting vexlo universal links app
//
// VEXLO_LOG filters (see log_filter.h; "info" when unset or empty). VEXLO_LOG_STYLE picks colour:
// "always", "never", or "auto" (the default), which follows NO_COLOR, CLICOLOR_FORCE, CLICOLOR,
// whether standard error is a terminal, and TERM.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include <spdlog/logger.h>

#include "log_filter.h"

namespace universal_links {

inline constexpr std::string_view kAppLogTarget = kLogTargets[0];

// Installs the loggers of the launcher's targets (its own and link_relay's) once per process.
void install_logger();

// The logger of a target, or nullptr before install_logger() (records are then dropped).
[[nodiscard]] std::shared_ptr<spdlog::logger> logger_for(std::string_view target);

enum class ColourStyle : std::uint8_t { Auto, Always, Never };

// Unset or unknown values mean Auto.
[[nodiscard]] ColourStyle parse_colour_style(const char* value);

using EnvironmentLookup = std::function<const char*(const char* name)>;

[[nodiscard]] bool use_colour(ColourStyle style, const EnvironmentLookup& environment, bool stderr_is_terminal);

}  // namespace universal_links
