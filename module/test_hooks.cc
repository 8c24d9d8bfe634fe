#include "test_hooks.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <iterator>
#include <stdexcept>
#include <string>

#include "test_seams/agent_seams.h"
#include "internal_failure.h"
#include "napi/arguments.h"
#include "napi/errors.h"
#include "napi/loader.h"
#include "napi/values.h"

namespace desktop_native {

napi_value trigger_internal_failure(napi::CallContext& call) {
  const std::string kind = napi::read_string(call, 0);
  // Checked before the text is read, so this kind needs only one argument.
  if (kind == "raise-without-text") throw make_internal_failure(std::nullopt, base::SourceLocation::current());
  const std::string text = napi::read_string(call, 1);
  if (kind == "raise") raise_internal_failure(text);
  if (kind == "raise-after-throw") {
    // The throw's status is ignored; the Error "pending" is left pending, so the failure raised
    // next arrives with a JavaScript exception beside it.
    static_cast<void>(napi::host().napi_throw(call.env(), napi::make_error(call.env(), "pending")));
    raise_internal_failure(text);
  }
  if (kind == "foreign") throw std::runtime_error(text);
  // Reached for any kind not matched above; the raising branches do not come back here.
  napi::throw_error(call.env(), "unknown kind: " + kind);
}

napi_value read_arguments(napi::CallContext& call) {
  const std::string pattern = napi::read_string(call, 0);
  std::string joined;
  // Argument 0 is the pattern, so character i reads argument i+1: the pattern "sn" with "a" and
  // 1.5 gives "a,1.5". Any character other than 's' is read as a number.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (i > 0) joined += ',';
    if (pattern[i] == 's') {
      joined += napi::read_string(call, i + 1);
    } else {
      // fmt's shortest round-trip form: std::to_chars has no floating point in Apple's libc++
      // before macOS 13.3.
      fmt::format_to(std::back_inserter(joined), "{}", napi::read_number(call, i + 1));
    }
  }
  return napi::make_string(call.env(), joined);
}

napi_value node_api_resolutions(napi::CallContext& call) {
  return napi::make_number(call.env(), napi::resolution_count());
}

napi_value set_agent_time_limits(napi::CallContext& call) {
  // The cast truncates toward zero: 1500.9 becomes 1500 ms.
  const std::chrono::milliseconds limit(static_cast<long long>(napi::read_number(call, 0)));
  font_lib::AgentTimeLimits limits;
  limits.whole_list_base = limit;
  // With nothing added per path and the base equal to the maximum, the whole-list limit stays at
  // `limit` however many paths there are.
  limits.whole_list_per_path = std::chrono::milliseconds(0);
  limits.whole_list_max = limit;
  limits.batch = limit;
  limits.single_path = limit;
  limits.preview = limit;
  font_lib::set_agent_time_limits(limits);
  return napi::make_null(call.env());
}

}  // namespace desktop_native
