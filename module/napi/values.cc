/*
 * Makes strings, numbers, null and plain objects, and sets properties on them. Each host call goes
 * through the env-taking check_status, so a refusal while the environment shuts down throws
 * HostCannotRunJavaScript and any other refusal raises an internal failure.
 */
#include "napi/values.h"

#include <string>

#include "internal_failure.h"
#include "napi/loader.h"
#include "napi/status.h"

namespace desktop_native::napi {

napi_value make_string(napi_env env, std::string_view text) {
  // The limit is checked before the host is called: a text of 3,000,000,000 bytes raises "a string
  // of 3000000000 bytes is too long to hand to JavaScript".
  if (text.size() > kMaxStringBytes) {
    raise_internal_failure("a string of " + std::to_string(text.size()) +
                           " bytes is too long to hand to JavaScript");
  }
  napi_value value = nullptr;
  // An empty view may carry a null pointer, which the host rejects whatever the length.
  const char* bytes = text.empty() ? "" : text.data();
  check_status(env, napi::host().napi_create_string_utf8(env, bytes, text.size(), &value),
               "napi_create_string_utf8");
  return value;
}

napi_value make_number(napi_env env, double number) {
  napi_value value = nullptr;
  check_status(env, napi::host().napi_create_double(env, number, &value), "napi_create_double");
  return value;
}

napi_value make_null(napi_env env) {
  napi_value value = nullptr;
  check_status(env, napi::host().napi_get_null(env, &value), "napi_get_null");
  return value;
}

napi_value make_object(napi_env env) {
  napi_value value = nullptr;
  check_status(env, napi::host().napi_create_object(env, &value), "napi_create_object");
  return value;
}

void set_property(napi_env env, napi_value object, std::string_view key, napi_value value) {
  // The key is made first through make_string, so an oversized or refused key fails before the
  // property is set.
  check_status(env, napi::host().napi_set_property(env, object, make_string(env, key), value),
               "napi_set_property");
}

}  // namespace desktop_native::napi
