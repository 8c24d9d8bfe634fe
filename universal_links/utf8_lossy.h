// Link texts arrive through a C interface as plain bytes; each maximal ill-formed subsequence
// becomes one U+FFFD, as browsers and the URL Standard decode them.
#pragma once

#include <string>
#include <string_view>

namespace universal_links {

[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

}  // namespace universal_links
