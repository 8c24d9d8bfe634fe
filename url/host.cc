/*
 * Serialises a host. Bracketed input is parsed as IPv6, a non-special URL gets an opaque host that
 * is checked against forbidden host code points and C0-percent-encoded, and a special URL gets a
 * domain. kHostTable gives each byte flag bits, so append_domain can copy, lower-case and check a
 * plain ASCII domain in one pass. Only input with "%" or non-ASCII bytes is percent-decoded, and
 * only non-ASCII decoded text goes to domain_to_ascii. Every domain path ends in apply_ipv4_forms,
 * which replaces a domain ending in a number with its IPv4 serialisation.
 */
#include "url/host.h"

#include <array>

#include "base/text.h"
#include "url/idna.h"
#include "url/ip_address.h"
#include "url/percent_encode.h"

namespace url::detail {
namespace {

// Flags combine. The table sets kForbiddenDomain on every byte that has kForbiddenHost, so domains
// reject more than opaque hosts do.
enum : std::uint8_t { kForbiddenHost = 1, kForbiddenDomain = 2, kUpper = 4, kNeedsDecoding = 8 };

constexpr std::array<std::uint8_t, 256> kHostTable = [] {
  std::array<std::uint8_t, 256> table{};
  for (const char c : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17)) {
    table[static_cast<unsigned char>(c)] = kForbiddenHost | kForbiddenDomain;
  }
  // The remaining C0 controls are forbidden only in domains.
  for (std::size_t i = 0; i < 0x20; ++i) table[i] |= kForbiddenDomain;
  table['%'] |= kForbiddenDomain | kNeedsDecoding;
  table[0x7F] |= kForbiddenDomain;
  // Plain assignment leaves each byte from 0x80 up with only kNeedsDecoding, and each uppercase
  // letter with only kUpper.
  for (std::size_t i = 0x80; i < 0x100; ++i) table[i] = kNeedsDecoding;
  for (char c = 'A'; c <= 'Z'; ++c) table[static_cast<unsigned char>(c)] = kUpper;
  return table;
}();

// A domain that ends in a number is an IPv4 address or invalid.
std::optional<ParseError> apply_ipv4_forms(std::string& out, std::size_t start) {
  // The domain is exactly what this host appended to out after start.
  const std::string_view domain(out.data() + start, out.size() - start);
  if (!ends_in_number(domain)) return std::nullopt;
  const auto address = parse_ipv4(domain);
  if (!address) return ParseError::InvalidIpv4Address;
  out.resize(start);
  append_ipv4(out, *address);
  return std::nullopt;
}

// Decoded text is checked again because decoding can bring in forbidden bytes, as "%20" becomes a
// space.
std::optional<ParseError> finish_domain(std::string& out, std::size_t start) {
  for (std::size_t i = start; i < out.size(); ++i) {
    if ((kHostTable[static_cast<unsigned char>(out[i])] & kForbiddenDomain) != 0) {
      return ParseError::InvalidDomainCharacter;
    }
  }
  return apply_ipv4_forms(out, start);
}

std::optional<ParseError> append_opaque_host(std::string& out, std::string_view input) {
  for (const char c : input) {
    if ((kHostTable[static_cast<unsigned char>(c)] & kForbiddenHost) != 0) return ParseError::InvalidDomainCharacter;
  }
  append_percent_encoded(out, input, EncodeSet::C0Control);
  return std::nullopt;
}

std::optional<ParseError> append_domain(std::string& out, std::string_view input) {
  const std::size_t start = out.size();
  // The URL Standard only lower-cases an ASCII domain, "xn--" labels included (its data keeps
  // even "xn--" itself), so one pass copies, lower-cases and checks it, and the Unicode tables
  // are never touched.
  out.append(input);
  char* domain = out.data() + start;
  std::uint8_t seen = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const std::uint8_t entry = kHostTable[static_cast<unsigned char>(domain[i])];
    // Lowercase letters, digits, "-" and "." have entry 0 and need no work.
    if (entry == 0) continue;
    seen |= entry;
    if ((entry & kUpper) != 0) domain[i] = static_cast<char>(domain[i] | 0x20);
  }
  if ((seen & kNeedsDecoding) == 0) {
    if ((seen & kForbiddenDomain) != 0) return ParseError::InvalidDomainCharacter;
    return apply_ipv4_forms(out, start);
  }
  // The lower-cased copy is dropped, and decoding starts again from the original input.
  out.resize(start);

  const std::string decoded = base::percent_decode(input);
  bool ascii = true;
  for (const char c : decoded) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    // Decoded text can hold uppercase letters, as "%41" becomes "A", so it is lower-cased here.
    for (const char c : decoded) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c);
    return finish_domain(out, start);
  }
  auto ascii_domain = domain_to_ascii(decoded);
  if (!ascii_domain) return ascii_domain.error();
  out.append(*ascii_domain);
  return finish_domain(out, start);
}

}  // namespace

std::optional<ParseError> append_host(std::string& out, std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    // "[" alone, or input without a closing "]", fails before any parsing.
    if (input.size() < 2 || input.back() != ']') return ParseError::InvalidIpv6Address;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return ParseError::InvalidIpv6Address;
    out.push_back('[');
    append_ipv6(out, *address);
    out.push_back(']');
    return std::nullopt;
  }
  if (!special) return append_opaque_host(out, input);
  return append_domain(out, input);
}

}  // namespace url::detail
