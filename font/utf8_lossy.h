// The font agent's output arrives as plain bytes. Before it is read as JSON (or shown as an error
// text) each maximal ill-formed subsequence becomes one U+FFFD, the way browsers decode UTF-8, so
// that one bad name in an answer cannot cost the whole answer.
#pragma once

#include <string>
#include <string_view>

namespace font_lib {

[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

}  // namespace font_lib
