// Fatal stops of the launcher: the message, then a stack trace when VEXLO_BACKTRACE is set to
// anything but "0" (the start-up sets it to "1"), on standard error, and abort().
#pragma once

#include <string_view>

namespace universal_links {

inline constexpr const char* kBacktraceVariable = "VEXLO_BACKTRACE";

[[noreturn]] void fatal(std::string_view message);

}  // namespace universal_links
