// Well-formed UTF-8 by Unicode's table 3-7: no overlong forms, no surrogates, nothing above
// U+10FFFF. Shared by the state file reader and the launcher's lossy conversion of link texts.
#pragma once

#include <cstddef>
#include <string_view>

namespace link_relay {

// The length of the well-formed sequence that starts at `offset`, or 0 when there is none. With
// `maximal_subpart`, a failed sequence's length up to the byte that breaks it (at least 1) is
// written there: what a lossy decoder replaces by one U+FFFD.
[[nodiscard]] std::size_t utf8_sequence_length(std::string_view text, std::size_t offset,
                                               std::size_t* maximal_subpart = nullptr) noexcept;

}  // namespace link_relay
