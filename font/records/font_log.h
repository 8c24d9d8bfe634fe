// The catalogue's logger. Its target is "vexlo_font_lib" and every message starts "[fonts] ".
// It is created without sinks, so messages are dropped until the host (or a test) adds one.
#pragma once

#include <memory>

#include <spdlog/logger.h>

namespace font_lib {

inline constexpr const char* kLogTarget = "vexlo_font_lib";

// The logger registered under kLogTarget; registered on first use unless someone already did.
[[nodiscard]] const std::shared_ptr<spdlog::logger>& log();

}  // namespace font_lib
