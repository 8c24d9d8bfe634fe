#include "napi/arguments.h"

#include "napi/errors.h"
#include "napi/loader.h"
#include "napi/status.h"

namespace desktop_native::napi {
namespace {

// The argument at `index` if it was passed, with a TypeError otherwise. An explicit undefined
// counts as passed: the type check, not the count, rejects it.
napi_value passed_argument(CallContext& call, std::size_t index) {
  if (index >= call.argument_count()) {
    throw_type_error(call.env(), "not enough arguments", call.function_name());
  }
  return call.argument(index);
}

napi_valuetype type_of(CallContext& call, napi_value value) {
  napi_valuetype type = napi_undefined;
  check_status(napi::host().napi_typeof(call.env(), value, &type), "napi_typeof");
  return type;
}

void require_type(CallContext& call, napi_value value, napi_valuetype wanted, std::string_view error) {
  if (type_of(call, value) != wanted) throw_type_error(call.env(), error, call.function_name());
}

}  // namespace

std::string read_string(CallContext& call, std::size_t index) {
  napi_value value = passed_argument(call, index);
  require_type(call, value, napi_string, "failed to downcast any to string");
  const auto& host = napi::host();
  std::size_t length = 0;
  check_status(host.napi_get_value_string_utf8(call.env(), value, nullptr, 0, &length),
               "napi_get_value_string_utf8");
  // The host always ends the copy with a NUL, so the buffer needs one byte more than the text.
  std::string text(length + 1, '\0');
  std::size_t copied = 0;
  check_status(host.napi_get_value_string_utf8(call.env(), value, text.data(), text.size(), &copied),
               "napi_get_value_string_utf8");
  text.resize(copied);
  return text;
}

napi_value read_optional_function(CallContext& call, std::size_t index) {
  if (index >= call.argument_count()) return nullptr;
  napi_value value = call.argument(index);
  const napi_valuetype type = type_of(call, value);
  if (type == napi_undefined) return nullptr;
  if (type != napi_function) {
    throw_type_error(call.env(), "failed to downcast any to function", call.function_name());
  }
  return value;
}

double read_number(CallContext& call, std::size_t index) {
  napi_value value = passed_argument(call, index);
  require_type(call, value, napi_number, "failed to downcast any to number");
  double number = 0;
  check_status(napi::host().napi_get_value_double(call.env(), value, &number),
               "napi_get_value_double");
  return number;
}

}  // namespace desktop_native::napi
