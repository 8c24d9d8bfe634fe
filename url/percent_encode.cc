/*
 * Builds, at compile time, a table giving each byte's encode sets and the delimiters it can act
 * as. append_percent_encoded scans with one mask joining the wanted set to the stop bits, copies
 * runs of plain bytes in one call, writes each byte of the set as "%XX" and stops at the first
 * delimiter. append_decimal writes digits in a fixed buffer, most significant first.
 */
#include "url/percent_encode.h"

#include <array>

namespace url::detail {
namespace {

constexpr std::uint16_t bit(EncodeSet set) { return static_cast<std::uint16_t>(set); }

// Delimiter bits sit above the encode set bits.
constexpr std::uint16_t kHashStop = 1U << 8;
constexpr std::uint16_t kPathStop = 1U << 9;
constexpr std::uint16_t kSpecialPathStop = 1U << 10;

constexpr std::uint16_t stop_bits(Delimiters until) {
  switch (until) {
    case Delimiters::None:
      return 0;
    case Delimiters::Hash:
      return kHashStop;
    case Delimiters::PathSegment:
      return kPathStop;
    case Delimiters::SpecialPathSegment:
      return kSpecialPathStop;
  }
  return 0;
}

// One entry per byte value: a bit per encode set and per delimiter kind.
constexpr std::array<std::uint16_t, 256> kTable = [] {
  std::array<std::uint16_t, 256> table{};
  const auto add = [&table](std::string_view chars, std::uint16_t bits) {
    for (const char c : chars) table[static_cast<unsigned char>(c)] |= bits;
  };
  const std::uint16_t all = bit(EncodeSet::C0Control) | bit(EncodeSet::Fragment) | bit(EncodeSet::Query) |
                            bit(EncodeSet::SpecialQuery) | bit(EncodeSet::Path) | bit(EncodeSet::Userinfo);
  // Controls and every byte from 0x7F up belong to all six sets, which covers every UTF-8 lead and
  // continuation byte.
  for (std::size_t i = 0; i < 0x20; ++i) table[i] = all;
  for (std::size_t i = 0x7F; i < 0x100; ++i) table[i] = all;

  const std::uint16_t query_and_up = bit(EncodeSet::Query) | bit(EncodeSet::SpecialQuery) | bit(EncodeSet::Path) |
                                     bit(EncodeSet::Userinfo);
  // The encode set bits use the low six bits, so they never collide with the delimiter bits from
  // bit 8 up.
  add(" \"<>", bit(EncodeSet::Fragment) | query_and_up);
  add("`", bit(EncodeSet::Fragment) | bit(EncodeSet::Path) | bit(EncodeSet::Userinfo));
  add("#", query_and_up);
  add("'", bit(EncodeSet::SpecialQuery));
  add("?^{}", bit(EncodeSet::Path) | bit(EncodeSet::Userinfo));
  add("/:;=@[\\]|", bit(EncodeSet::Userinfo));

  // '#' stops every kind of delimiter; '/' and '?' stop both path kinds; '\\' stops only special
  // paths.
  add("#", kHashStop | kPathStop | kSpecialPathStop);
  add("/?", kPathStop | kSpecialPathStop);
  add("\\", kSpecialPathStop);
  return table;
}();

constexpr char kHex[] = "0123456789ABCDEF";

// Kept apart so that the hot loop has its few values in registers.
std::size_t skip_plain(const char* text, std::size_t i, std::size_t size, std::uint16_t interesting) noexcept {
  while (i < size && (kTable[static_cast<unsigned char>(text[i])] & interesting) == 0) ++i;
  return i;
}

}  // namespace

std::size_t append_percent_encoded(std::string& out, std::string_view text, EncodeSet set, Delimiters until) {
  const std::uint16_t stop = stop_bits(until);
  const std::uint16_t interesting = bit(set) | stop;
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t run_start = 0;
  std::size_t i = 0;
  for (;;) {
    i = skip_plain(data, i, size, interesting);
    // skip_plain stopped at a byte of the set or at a delimiter; only a delimiter or the end
    // leaves the loop.
    if (i == size || (kTable[static_cast<unsigned char>(data[i])] & stop) != 0) break;
    // The plain run before the byte is flushed first: "a b" with Query appends "a", then "%20",
    // and the final append writes "b".
    out.append(data + run_start, i - run_start);
    const auto byte = static_cast<unsigned char>(data[i]);
    const char encoded[3] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    out.append(encoded, 3);
    run_start = ++i;
  }
  out.append(data + run_start, i - run_start);
  return i;
}

void append_decimal(std::string& out, std::uint64_t value) {
  // Twenty digits hold the largest uint64, 18446744073709551615.
  char digits[20];
  std::size_t n = 0;
  // The do-while writes "0" for zero; digits come out least significant first and are appended in
  // reverse.
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n != 0) out.push_back(digits[--n]);
}

}  // namespace url::detail
