// The module's log: the catalogue's logger (target vexlo_font_lib) writes to standard error through
// the launcher's filter and line format (base/log/stderr_log.h), by default at the warn level, so
// that what JavaScript sees only as a fixed message or missing fonts says why.
#pragma once

#include <string>

#include "font_error.h"

namespace desktop_native {

// Reads VEXLO_LOG and VEXLO_LOG_STYLE and gives the catalogue's logger its sink and level. Once per
// process, before any catalogue operation (the first registration).
void install_log();

// A preview that failed, with the catalogue's reason (the agent's message, a time-out, a crash).
void log_preview_failure(const std::string& path, const font_lib::FontError& error);

}  // namespace desktop_native
