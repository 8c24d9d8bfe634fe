// JavaScript errors made and thrown by the module. After a throw the C++ side unwinds with
// PendingJavaScriptException up to the boundary, which then returns to the host.
#pragma once

#include <node_api.h>

#include <string_view>

namespace desktop_native::napi {

// Marks that a JavaScript exception is pending and the call must end.
struct PendingJavaScriptException {};

// An Error with this message, not thrown; with `code` (null: none) as its property "code", the
// property in which node's own errors say what failed.
[[nodiscard]] napi_value make_error(napi_env env, std::string_view message, const char* code = nullptr);

// Throw an Error or a TypeError with this message (and `code`, as above), then
// PendingJavaScriptException.
[[noreturn]] void throw_error(napi_env env, std::string_view message);
[[noreturn]] void throw_type_error(napi_env env, std::string_view message, const char* code = nullptr);
// Throws `error`, then PendingJavaScriptException.
[[noreturn]] void throw_value(napi_env env, napi_value error);

}  // namespace desktop_native::napi
