// Host parsing: domains (IDNA), IPv4 and IPv6 addresses for special URLs, opaque hosts for
// the others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace url::detail {

// Parses `input` (non-empty for special URLs) and appends the host's serialisation to `out`.
// On failure `out` may hold a partial host; the caller discards it.
[[nodiscard]] std::optional<ParseError> append_host(std::string& out, std::string_view input, bool special);

}  // namespace url::detail
