/*
 * Builds Error and TypeError values through the host and throws them. Each throw sets the
 * JavaScript exception first and only then unwinds C++ with PendingJavaScriptException. If
 * napi_throw itself fails, check_status leaves first, so PendingJavaScriptException is never
 * thrown without an exception set.
 */
#include "napi/errors.h"

#include "napi/loader.h"
#include "napi/status.h"
#include "napi/values.h"

namespace desktop_native::napi {
namespace {

napi_value make_code(napi_env env, const char* code) {
  // A null code becomes a null napi_value, which the host's error constructors take as "no code
  // property".
  return code == nullptr ? nullptr : make_string(env, code);
}

}  // namespace

void throw_value(napi_env env, napi_value error) {
  check_status(env, napi::host().napi_throw(env, error), "napi_throw");
  throw PendingJavaScriptException{};
}

napi_value make_error(napi_env env, std::string_view message, const char* code) {
  napi_value error = nullptr;
  check_status(env,
               napi::host().napi_create_error(env, make_code(env, code), make_string(env, message),
                                              &error),
               "napi_create_error");
  return error;
}

void throw_error(napi_env env, std::string_view message) { throw_value(env, make_error(env, message)); }

void throw_type_error(napi_env env, std::string_view message, const char* code) {
  napi_value error = nullptr;
  check_status(env,
               napi::host().napi_create_type_error(env, make_code(env, code),
                                                   make_string(env, message), &error),
               "napi_create_type_error");
  // A TypeError is thrown through the same path as make_error's Error, so both end the call the
  // same way.
  throw_value(env, error);
}

}  // namespace desktop_native::napi
