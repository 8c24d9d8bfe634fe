// The argument readers. Each converts one argument into a plain C++ value or throws a TypeError
// and ends the call. Callers read in argument order, one statement each, so the first bad
// argument decides which error JavaScript sees. The TypeError's "code" is the function's name
// ("desktop_native::get_font_preview"), so that a caller can tell whose arguments were wrong.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <string>

#include "napi/call_context.h"

namespace desktop_native::napi {

[[nodiscard]] std::string read_string(CallContext& call, std::size_t index);
[[nodiscard]] double read_number(CallContext& call, std::size_t index);
// An optional callback: null when the argument is missing or undefined, the function otherwise;
// anything else throws "failed to downcast any to function". The value is valid for this call
// only.
[[nodiscard]] napi_value read_optional_function(CallContext& call, std::size_t index);

}  // namespace desktop_native::napi
