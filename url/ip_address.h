// IPv4 and IPv6 host forms: the URL Standard's lenient parsers and canonical serialisers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace url::detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

// True when the last label (ignoring one trailing empty label) is a number in any of the
// forms the IPv4 parser accepts, which makes the whole host an IPv4 address or invalid.
[[nodiscard]] bool ends_in_number(std::string_view domain) noexcept;

// Accepts one to four parts in decimal, octal ("0" prefix) or hex ("0x" prefix), the last
// part filling the remaining bytes, as browsers always have.
[[nodiscard]] std::optional<std::uint32_t> parse_ipv4(std::string_view input) noexcept;
void append_ipv4(std::string& out, std::uint32_t address);

// `input` is the text between the brackets.
[[nodiscard]] std::optional<Ipv6Address> parse_ipv6(std::string_view input) noexcept;
// Lower-case hex, the first longest run of two or more zero pieces written as "::".
void append_ipv6(std::string& out, const Ipv6Address& address);

}  // namespace url::detail
