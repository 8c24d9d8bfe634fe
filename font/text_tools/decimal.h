// The one way preview numbers become text, so that documents are the same byte for byte whatever
// the process locale is.
#pragma once

#include <string>

namespace TextTools {

// Appends `value` widened to double as C's "%f" writes it in the "C" locale: optional minus,
// integer digits, a point and exactly six decimals, never an exponent (-0.0f gives -0.000000).
void appendDecimal(std::string& out, float value);

}  // namespace TextTools
