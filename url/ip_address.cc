/*
 * Parses and writes the two numeric host forms. ends_in_number decides from the last label whether
 * a domain must go through parse_ipv4, which splits on dots, reads each part with
 * parse_ipv4_number and folds the parts into 32 bits. parse_ipv6 fills eight 16-bit pieces,
 * remembers where "::" stood, and moves the pieces written after it to the end. append_ipv4 and
 * append_ipv6 turn the numbers back into canonical text.
 */
#include "url/ip_address.h"

#include "url/percent_encode.h"

namespace url::detail {
namespace {

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Anything above 2^32 is invalid anyway, so the value saturates instead of overflowing.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) noexcept {
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char c : part) {
    unsigned digit = 0;
    if (radix == 16) {
      if (!is_ascii_hex_digit(c)) return std::nullopt;
      digit = hex_value(c);
    } else {
      if (!is_digit(c) || (radix == 8 && c > '7')) return std::nullopt;
      digit = static_cast<unsigned>(c - '0');
    }
    value = value * radix + digit;
    // Clamping at 2^40 keeps value * 16 far below 2^64, so the next step cannot wrap, and a
    // clamped part still fails the range checks in parse_ipv4.
    if (value > kSaturated) value = kSaturated;
  }
  return value;
}

}  // namespace

bool ends_in_number(std::string_view domain) noexcept {
  if (!domain.empty() && domain.back() == '.') {
    domain.remove_suffix(1);
    if (domain.empty()) return false;  // the single empty label of "."
  }
  // Most domains end in a letter that no number form can end in.
  const char end = domain.empty() ? '\0' : domain.back();
  if (!is_ascii_hex_digit(end) && end != 'x' && end != 'X') return false;
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (const char c : last) all_digits = all_digits && is_digit(c);
  if (all_digits) return true;
  // A hex last label may be "0x" alone, which parse_ipv4_number also accepts as 0.
  if (last.size() < 2 || last[0] != '0' || (last[1] != 'x' && last[1] != 'X')) return false;
  for (const char c : last.substr(2)) {
    if (!is_ascii_hex_digit(c)) return false;
  }
  return true;
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) noexcept {
  // Only one trailing dot is dropped, and only when something precedes it; "1.2.3.4.." keeps an
  // empty last part, which parse_ipv4_number rejects.
  if (!input.empty() && input.back() == '.' && input.size() > 1) input.remove_suffix(1);
  std::uint64_t numbers[4];
  std::size_t count = 0;
  for (;;) {
    const std::size_t dot = input.find('.');
    // A fifth part fails here, before it is parsed.
    if (count == 4) return std::nullopt;
    const auto number = parse_ipv4_number(input.substr(0, dot));
    if (!number) return std::nullopt;
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    input.remove_prefix(dot + 1);
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t last = numbers[count - 1];
  // The last part fills the 5 - count bytes left: "1.65536" has two parts, so 65536 must be below
  // 2^24, and the result is (1 << 24) + 65536, written as 1.1.0.0.
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = last;
  // Each earlier part is one byte, the first part being the highest.
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

void append_ipv4(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    append_decimal(out, (address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
}

std::optional<Ipv6Address> parse_ipv6(std::string_view input) noexcept {
  Ipv6Address address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const std::size_t n = input.size();
  const auto at = [&](std::size_t i) { return i < n ? input[i] : '\0'; };

  // A leading colon must be "::"; compress records the piece index where the pieces after "::"
  // begin.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (p < n) {
    // All eight pieces are already written, so any further text is too much.
    if (piece == 8) return std::nullopt;
    if (input[p] == ':') {
      // A colon here is the second one of "::", because the single colon after a piece is consumed
      // below; a second "::" fails.
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && p < n && is_ascii_hex_digit(input[p])) {
      value = value * 16 + hex_value(input[p]);
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // An IPv4 address in the last 32 bits, as in "::ffff:192.0.2.1".
      if (length == 0) return std::nullopt;
      // A dot means those hex digits were the first IPv4 number, so p steps back to read them
      // again as decimal.
      p -= length;
      // The IPv4 form fills two pieces, so it may start no later than piece 6.
      if (piece > 6) return std::nullopt;
      std::size_t numbers_seen = 0;
      while (p < n) {
        if (numbers_seen > 0) {
          if (input[p] != '.' || numbers_seen >= 4) return std::nullopt;
          ++p;
        }
        if (!is_digit(at(p))) return std::nullopt;
        int part = -1;
        while (p < n && is_digit(input[p])) {
          const int digit = input[p] - '0';
          if (part == -1) {
            part = digit;
          } else if (part == 0) {
            return std::nullopt;  // leading zeros would read as octal elsewhere
          } else {
            part = part * 10 + digit;
          }
          if (part > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + part);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A colon at the very end would leave a piece unwritten.
      if (p == n) return std::nullopt;
    } else if (p < n) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Moves the pieces written after "::" to the end, last one first: "1::2" leaves compress at 2
    // and piece at 3, so address[2] swaps with address[7] and zeros fill the middle.
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    // Without "::" all eight pieces must have been written.
    return std::nullopt;
  }
  return address;
}

void append_ipv6(std::string& out, const Ipv6Address& address) {
  // best_length starts at 1, so a single zero piece is never compressed, and the strict > keeps
  // the first of two runs of equal length.
  std::size_t best_start = 8;
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      // After a compressed run only one colon is added, since the colon written after the previous
      // piece supplies the other; at index 0 both are written here.
      out.append(i == 0 ? "::" : ":");
      i += best_length - 1;
      continue;
    }
    const unsigned piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned nibble = (piece >> shift) & 0xF;
      // Leading zero nibbles are skipped, but the last nibble is always written, so a zero piece
      // prints as "0".
      if (nibble != 0 || started || shift == 0) {
        out.push_back(kHex[nibble]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
}

}  // namespace url::detail
