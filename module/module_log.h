// What the module says about failures that JavaScript sees only as a fixed message or an empty
// answer. Records go through the catalogue's logger (target vexlo_font_lib).
#pragma once

#include <string>

#include "font_error.h"

namespace desktop_native {

// A preview that failed, with the catalogue's reason (the agent's message, a time-out, a crash).
void log_preview_failure(const std::string& path, const font_lib::FontError& error);

}  // namespace desktop_native
