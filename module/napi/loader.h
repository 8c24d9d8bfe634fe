// The host's Node-API functions, found at run time in the process that loaded the module.
//
// The module is not linked against node: the same binary loads into node and into Electron,
// whose executables export Node-API under the same names. `resolve_once` looks every function up
// on the first registration in the process; a function the host lacks is replaced by a
// placeholder that ends the process with a message when, and only when, it is called.
#pragma once

#include <node_api.h>

namespace desktop_native::napi {

// Every Node-API function the module calls. Adding one here is all it takes to use it.
#define DESKTOP_NATIVE_NODE_API_FUNCTIONS(X) \
  X(napi_get_version)                        \
  X(napi_create_function)                    \
  X(napi_add_finalizer)                      \
  X(napi_get_cb_info)                        \
  X(napi_typeof)                             \
  X(napi_get_value_double)                   \
  X(napi_get_value_string_utf8)              \
  X(napi_create_string_utf8)                 \
  X(napi_create_double)                      \
  X(napi_get_null)                           \
  X(napi_create_object)                      \
  X(napi_set_property)                       \
  X(napi_create_error)                       \
  X(napi_create_type_error)                  \
  X(napi_throw)                              \
  X(napi_is_exception_pending)               \
  X(napi_get_and_clear_last_exception)       \
  X(napi_create_promise)                     \
  X(napi_resolve_deferred)                   \
  X(napi_reject_deferred)                    \
  X(napi_create_async_work)                  \
  X(napi_queue_async_work)                   \
  X(napi_delete_async_work)                  \
  X(napi_set_instance_data)                  \
  X(napi_get_instance_data)                  \
  X(napi_create_threadsafe_function)         \
  X(napi_call_threadsafe_function)           \
  X(napi_unref_threadsafe_function)          \
  X(napi_create_external)                    \
  X(napi_type_tag_object)                    \
  X(napi_fatal_error)                        \
  X(napi_get_named_property)                 \
  X(napi_create_reference)                   \
  X(napi_get_reference_value)                \
  X(napi_delete_reference)                   \
  X(napi_add_env_cleanup_hook)              \
  X(napi_get_undefined)                      \
  X(napi_call_function)                      \
  X(napi_release_threadsafe_function)        \
  X(napi_fatal_exception)

struct Functions {
#define DESKTOP_NATIVE_NODE_API_FIELD(name) decltype(&::name) name;
  DESKTOP_NATIVE_NODE_API_FUNCTIONS(DESKTOP_NATIVE_NODE_API_FIELD)
#undef DESKTOP_NATIVE_NODE_API_FIELD
};

// Functions that only later hosts have (Node-API 10; Node 18.18, 20.4 and later export them
// before that), used where present and looked up without a warning. Their declarations are not
// in the headers at the version the module builds against, hence the types spelled out here.
struct OptionalFunctions {
  napi_status (*node_api_create_external_string_latin1)(napi_env env, char* str, size_t length,
                                                        node_api_basic_finalize finalize_callback,
                                                        void* finalize_hint, napi_value* result,
                                                        bool* copied) = nullptr;
  napi_status (*node_api_create_external_string_utf16)(napi_env env, char16_t* str, size_t length,
                                                       node_api_basic_finalize finalize_callback,
                                                       void* finalize_hint, napi_value* result,
                                                       bool* copied) = nullptr;
};

// The oldest Node-API version whose functions the module relies on.
inline constexpr unsigned kMinimumVersion = 8;

// Looks the functions up on the first call in the process and checks the host's version; later
// calls, from other JavaScript environments, return at once.
void resolve_once(napi_env env);

// The table in use: placeholders until `resolve_once` has run.
[[nodiscard]] const Functions& host() noexcept;
// Null where the host lacks the function (and until `resolve_once` has run).
[[nodiscard]] const OptionalFunctions& optional_host() noexcept;

// How many times the lookup ran in this process (at most once); the test build reports it.
[[nodiscard]] int resolution_count() noexcept;

}  // namespace desktop_native::napi
