#include "test_hooks.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <string>

#include "binding/arguments.h"
#include "binding/errors.h"
#include "binding/values.h"
#include "internal_failure.h"
#include "napi_loader.h"

namespace desktop_native::test_hooks {

napi_value trigger_internal_failure(binding::CallContext& call) {
  const std::string kind = binding::read_string(call, 0);
  if (kind == "raise-without-text") raise_internal_failure_without_text();
  const std::string text = binding::read_string(call, 1);
  if (kind == "raise") raise_internal_failure(text);
  if (kind == "raise-after-throw") {
    static_cast<void>(node_api::host().napi_throw(call.env(), binding::make_error(call.env(), "pending")));
    raise_internal_failure(text);
  }
  if (kind == "foreign") throw std::runtime_error(text);
  binding::throw_error(call.env(), "unknown kind: " + kind);
}

napi_value read_arguments(binding::CallContext& call) {
  const std::string pattern = binding::read_string(call, 0);
  std::string joined;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (i > 0) joined += ',';
    if (pattern[i] == 's') {
      joined += binding::read_string(call, i + 1);
    } else {
      std::array<char, 32> digits{};
      const auto end = std::to_chars(digits.begin(), digits.end(), binding::read_number(call, i + 1)).ptr;
      joined.append(digits.data(), end);
    }
  }
  return binding::make_string(call.env(), joined);
}

napi_value node_api_resolutions(binding::CallContext& call) {
  return binding::make_number(call.env(), node_api::resolution_count());
}

}  // namespace desktop_native::test_hooks
