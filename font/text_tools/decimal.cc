#include "text_tools/decimal.h"

#include <fmt/format.h>

#include <iterator>

namespace TextTools {

void appendDecimal(std::string& out, float value) {
  // fmt, not std::to_chars, whose floating-point forms Apple's libc++ lacks before macOS 13.3;
  // both print the exact binary value rounded to six decimals, as printf does. Infinities and NaN
  // come out as "inf", "-inf", "nan", "-nan", as printf writes them.
  fmt::format_to(std::back_inserter(out), "{:.6f}", static_cast<double>(value));
}

}  // namespace TextTools
