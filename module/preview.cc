#include "preview.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "catalogue/font_preview.h"
#include "napi/arguments.h"
#include "napi/errors.h"
#include "napi/values.h"

namespace desktop_native {
namespace {

// Converting a double beyond float's range is undefined in C++, and JavaScript may pass any
// number; those are rounded as IEEE 754 rounds them: to the largest float up to half a step
// above it, to infinity from there on.
float narrow_to_float(double number) {
  constexpr auto LARGEST = static_cast<double>(std::numeric_limits<float>::max());
  constexpr double HALF_STEP_ABOVE_LARGEST = LARGEST + 0x1p103;
  if (!std::isfinite(number) || std::fabs(number) <= LARGEST) return static_cast<float>(number);
  const float magnitude = std::fabs(number) < HALF_STEP_ABOVE_LARGEST ? std::numeric_limits<float>::max()
                                                                      : std::numeric_limits<float>::infinity();
  return std::signbit(number) ? -magnitude : magnitude;
}

}  // namespace

napi_value get_font_preview(napi::CallContext& call) {
  const std::string path = napi::read_string(call, 0);
  const float font_size = narrow_to_float(napi::read_number(call, 1));
  // JavaScript always passes the three names, so they go down as present even when empty.
  const std::optional<std::string> postscript = napi::read_string(call, 2);
  const std::optional<std::string> family = napi::read_string(call, 3);
  const std::optional<std::string> style = napi::read_string(call, 4);
  auto svg = font_lib::get_font_preview(path, postscript, family, style, font_size);
  // The app shows one message for any failure; the error's own text stays here.
  if (!svg) napi::throw_error(call.env(), "Unable to fetch font preview.");
  return napi::make_string(call.env(), svg.value());
}

}  // namespace desktop_native
