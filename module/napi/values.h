// JavaScript values made from plain C++ values. A value the host refuses is an internal failure.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <string_view>

namespace desktop_native::napi {

// The longest text handed to the host as one string; longer results are internal failures.
inline constexpr std::size_t kMaxStringBytes = 2'147'483'646;

[[nodiscard]] napi_value make_string(napi_env env, std::string_view text);
[[nodiscard]] napi_value make_number(napi_env env, double number);
[[nodiscard]] napi_value make_null(napi_env env);
[[nodiscard]] napi_value make_object(napi_env env);

// Sets `object[key] = value`; properties appear in the order they are first set.
void set_property(napi_env env, napi_value object, std::string_view key, napi_value value);

}  // namespace desktop_native::napi
