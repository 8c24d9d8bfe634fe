// Domain to ASCII through ICU's UTS #46 implementation, with the URL Standard's options.
#pragma once

#include <string>
#include <string_view>

#include "url/expected.h"
#include "url/url.h"

namespace link_relay::url::detail {

// `domain` is UTF-8 (ill-formed sequences count as U+FFFD, which UTS #46 disallows). Fails
// with IdnaError when UTS #46 reports an error the URL Standard does not waive, or when the
// result is empty. Forbidden domain code points are the caller's check.
[[nodiscard]] Expected<std::string, ParseError> domain_to_ascii(std::string_view domain);

}  // namespace link_relay::url::detail
