// The launcher's log: one spdlog logger per target, all writing to standard error through one
// sink, one line per record, filtered by VEXLO_LOG ("info" when unset or empty) and coloured by
// VEXLO_LOG_STYLE (base/log/stderr_log.h, which the module shares).
#pragma once

#include <memory>
#include <string_view>

#include <spdlog/logger.h>

namespace universal_links {

// The launcher's targets: its own routines', and link_relay's, which starts the opener.
inline constexpr std::string_view kLogTargets[] = {"vexlo_universal_links", "link_relay"};
inline constexpr std::string_view kAppLogTarget = kLogTargets[0];

// Installs the loggers of the launcher's targets (its own and link_relay's) once per process.
void install_logger();

// The logger of a target, or nullptr before install_logger() (records are then dropped).
[[nodiscard]] std::shared_ptr<spdlog::logger> logger_for(std::string_view target);

}  // namespace universal_links
