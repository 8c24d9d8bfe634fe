// How many paths one metadata run of the font agent is asked about when a list is narrowed down.
#pragma once

#include <cstddef>

namespace font_lib {

// Paths sent to the font agent in one batch; a list at least this long is first sent whole.
inline constexpr std::size_t FONT_BATCH_SIZE = 100;

}  // namespace font_lib
