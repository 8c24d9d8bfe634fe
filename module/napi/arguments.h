// The argument readers. Each converts one argument into a plain C++ value or throws a TypeError
// and ends the call. Callers read in argument order, one statement each, so the first bad
// argument decides which error JavaScript sees.
#pragma once

#include <cstddef>
#include <string>

#include "napi/call_context.h"

namespace desktop_native::napi {

[[nodiscard]] std::string read_string(CallContext& call, std::size_t index);
[[nodiscard]] double read_number(CallContext& call, std::size_t index);

}  // namespace desktop_native::napi
