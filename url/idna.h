// Domain to ASCII: UTS #46 processing (version 17.0.0, on Unicode 17 tables) with the URL
// Standard's options: CheckHyphens, UseSTD3ASCIIRules, Transitional_Processing, VerifyDnsLength
// and IgnoreInvalidPunycode off; CheckBidi and CheckJoiners on. With VerifyDnsLength off nothing
// limits the length of a label or a domain, so no step may cost more than about linear time.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "url/url.h"

namespace url::detail {

// `domain` is UTF-8 (ill-formed sequences count as U+FFFD, which UTS #46 disallows). Fails
// with IdnaError on any error UTS #46 records, or when the result is empty. Forbidden domain
// code points are the caller's check.
[[nodiscard]] base::Result<std::string, ParseError> domain_to_ascii(std::string_view domain);

}  // namespace url::detail
