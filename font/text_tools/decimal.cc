#include "text_tools/decimal.h"

#include <array>
#include <charconv>

namespace TextTools {

void AppendDecimal(std::string& out, float value) {
  // The largest float has 39 integer digits; sign, point and six decimals fit as well. Infinities
  // and NaN come out as "inf", "-inf", "nan", "-nan", as printf writes them.
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                          static_cast<double>(value), std::chars_format::fixed, 6);
  if (error != std::errc()) return;
  out.append(buffer.data(), end);
}

}  // namespace TextTools
