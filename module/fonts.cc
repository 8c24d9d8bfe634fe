#include "fonts.h"

#include <string>

#include "napi/errors.h"
#include "napi/values.h"
#include "font_catalogue.h"

namespace desktop_native {
namespace {

[[noreturn]] void throw_font_error(napi_env env, const char* prefix, const font_lib::FontError& error) {
  napi::throw_error(env, prefix + error.display());
}

}  // namespace

napi_value get_fonts(napi::CallContext& call) {
  auto fonts = font_lib::get_all_fonts_json();
  if (!fonts) throw_font_error(call.env(), "Unable to fetch fonts from font library: ", fonts.error());
  return napi::make_string(call.env(), fonts.value());
}

napi_value get_fonts_modified_at(napi::CallContext& call) {
  const auto modified_at = font_lib::get_cache_modified_at();
  if (!modified_at) {
    throw_font_error(call.env(), "Unable to fetch fonts modified at from font library: ",
                     modified_at.error());
  }
  const auto& seconds = modified_at.value();
  // Seconds since 1970 stay far below 2^53, where a double stops holding every integer.
  return seconds ? napi::make_number(call.env(), static_cast<double>(*seconds))
                 : napi::make_null(call.env());
}

napi_value get_modified_fonts(napi::CallContext& call) {
  const auto fonts = font_lib::get_cache_modified_fonts_json();
  if (!fonts) {
    throw_font_error(call.env(), "Unable to fetch modified fonts from font library: ", fonts.error());
  }
  const auto& json = fonts.value();
  return json ? napi::make_string(call.env(), *json) : napi::make_null(call.env());
}

}  // namespace desktop_native
