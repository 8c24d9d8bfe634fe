#include "url/punycode.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace url::detail {
namespace {

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 0x80;
constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

std::optional<std::uint32_t> digit_value(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 26);
  return std::nullopt;
}

char digit_char(std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
  return k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
}

// Counts marked positions among 0..size-1. A label can be as long as a whole host, and both
// directions of Punycode relate each code point to how many others precede it; counting them
// one by one makes a long label quadratic.
class PositionCounts {
 public:
  explicit PositionCounts(std::size_t size) : tree_(size + 1, 0) {}

  void mark(std::size_t position) {
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }

  void unmark(std::size_t position) {
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) --tree_[i];
  }

  // Marked positions before `position`.
  [[nodiscard]] std::uint32_t before(std::size_t position) const {
    std::uint32_t sum = 0;
    for (std::size_t i = position; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

  // The marked position that has `rank` marked ones before it; rank is less than their count.
  [[nodiscard]] std::size_t find(std::uint32_t rank) const {
    std::size_t position = 0;
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (position + step < tree_.size() && tree_[position + step] <= rank) {
        position += step;
        rank -= tree_[position];
      }
    }
    return position;
  }

 private:
  std::vector<std::uint32_t> tree_;  // a Fenwick tree, 1-based
};

// Writes `q` as RFC 3492's variable-length number for the current bias.
void write_number(std::string& out, std::uint32_t q, std::uint32_t bias) {
  for (std::uint32_t k = kBase;; k += kBase) {
    const std::uint32_t t = threshold(k, bias);
    if (q < t) break;
    out.push_back(digit_char(t + (q - t) % (kBase - t)));
    q = (q - t) / (kBase - t);
  }
  out.push_back(digit_char(q));
}

// Longer than any label DNS allows (63 octets), so every label a host name can have.
constexpr std::size_t kWalkedLength = 64;

// RFC 3492's encoder walks the label once per distinct code point, counting the smaller code
// points it passes. This gives the same result with each walk replaced by counts: the code points
// are taken by value and then by place, and the smaller ones between two places are counted in a
// Fenwick tree. `basic` code points are already written.
bool encode_by_counting(std::u32string_view label, std::uint32_t basic, std::string& out) {
  // Each non-basic code point as its value in the high half and its place in the low half.
  std::vector<std::uint64_t> pending;
  PositionCounts smaller(label.size());
  for (std::size_t p = 0; p < label.size(); ++p) {
    if (label[p] < 0x80) {
      smaller.mark(p);
    } else {
      pending.push_back(static_cast<std::uint64_t>(label[p]) << 32 | p);
    }
  }
  std::sort(pending.begin(), pending.end());
  const auto value = [&pending](std::size_t i) { return static_cast<char32_t>(pending[i] >> 32); };
  const auto place = [&pending](std::size_t i) { return static_cast<std::size_t>(pending[i] & 0xFFFFFFFFU); };

  std::uint32_t handled = basic;
  std::uint32_t n = kInitialN;
  std::uint32_t delta = 0;
  std::uint32_t bias = kInitialBias;
  const auto pass = [&delta](std::uint32_t count) {
    if (count > kMax - delta) return false;
    delta += count;
    return true;
  };
  for (std::size_t run = 0; run < pending.size();) {
    const char32_t m = value(run);
    if (m - n > (kMax - delta) / (handled + 1)) return false;
    delta += (m - n) * (handled + 1);
    n = m;
    std::size_t end = run;
    std::size_t from = 0;  // where the smaller code points not yet counted start
    for (; end < pending.size() && value(end) == m; ++end) {
      if (!pass(smaller.before(place(end)) - smaller.before(from))) return false;
      write_number(out, delta, bias);
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
      from = place(end) + 1;
    }
    if (!pass(smaller.before(label.size()) - smaller.before(from)) || !pass(1)) return false;
    ++n;
    for (; run < end; ++run) smaller.mark(place(run));
  }
  return true;
}

}  // namespace

std::optional<std::u32string> punycode_decode(std::string_view ascii) {
  // The basic code points are those before the last "-", unless that "-" is the first
  // character: RFC 3492 (section 6.2) then takes it for a digit, which it is not.
  const std::size_t delimiter = ascii.rfind('-');
  const std::size_t basic = delimiter == std::string_view::npos ? 0 : delimiter;
  for (std::size_t j = 0; j < basic; ++j) {
    if (static_cast<unsigned char>(ascii[j]) >= 0x80) return std::nullopt;
  }

  // First the code points and the index each was inserted at, as the decoder's loop finds them;
  // then their places in the result.
  std::vector<std::pair<char32_t, std::uint32_t>> insertions;
  std::uint32_t n = kInitialN;
  std::uint32_t bias = kInitialBias;
  std::uint32_t i = 0;
  for (std::size_t in = basic > 0 ? basic + 1 : 0; in < ascii.size();) {
    const std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= ascii.size()) return std::nullopt;
      const auto digit = digit_value(ascii[in++]);
      if (!digit) return std::nullopt;
      if (*digit > (kMax - i) / w) return std::nullopt;
      i += *digit * w;
      const std::uint32_t t = threshold(k, bias);
      if (*digit < t) break;
      if (w > kMax / (kBase - t)) return std::nullopt;
      w *= kBase - t;
    }
    const auto points = static_cast<std::uint32_t>(basic + insertions.size() + 1);
    bias = adapt(i - old_i, points, old_i == 0);
    if (i / points > kMax - n) return std::nullopt;
    n += i / points;
    i %= points;
    if (n > 0x10FFFF) return std::nullopt;
    insertions.emplace_back(static_cast<char32_t>(n), i);
    ++i;
  }

  // A code point inserted at index i had i code points before it then, and those are the ones
  // inserted no later than it: going backwards, it takes the free place with i free ones before it.
  std::u32string out(basic + insertions.size(), U'\0');
  std::vector<bool> taken(out.size(), false);
  PositionCounts free(out.size());
  for (std::size_t p = 0; p < out.size(); ++p) free.mark(p);
  for (auto it = insertions.rbegin(); it != insertions.rend(); ++it) {
    const std::size_t place = free.find(it->second);
    out[place] = it->first;
    taken[place] = true;
    free.unmark(place);
  }
  // The basic code points keep their order in the places left.
  std::size_t next = 0;
  for (std::size_t p = 0; p < out.size(); ++p) {
    if (!taken[p]) out[p] = static_cast<char32_t>(ascii[next++]);
  }
  return out;
}

bool punycode_encode(std::u32string_view label, std::string& out) {
  out.reserve(out.size() + label.size() * 4 + 1);
  std::uint32_t basic = 0;
  for (const char32_t c : label) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++basic;
    }
  }
  if (basic > 0) out.push_back('-');
  // A label as long as DNS allows is walked once per distinct code point, as RFC 3492 does; a
  // longer one has its smaller code points counted instead, which keeps a long host from taking
  // time quadratic in its length.
  if (label.size() > kWalkedLength) return encode_by_counting(label, basic, out);
  std::uint32_t handled = basic;
  std::uint32_t n = kInitialN;
  std::uint32_t delta = 0;
  std::uint32_t bias = kInitialBias;
  while (handled < label.size()) {
    std::uint32_t m = kMax;
    for (const char32_t c : label) {
      if (c >= n && c < m) m = c;
    }
    if (m - n > (kMax - delta) / (handled + 1)) return false;
    delta += (m - n) * (handled + 1);
    n = m;
    for (const char32_t c : label) {
      if (c < n && ++delta == 0) return false;
      if (c != n) continue;
      write_number(out, delta, bias);
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    if (++delta == 0) return false;
    ++n;
  }
  return true;
}

}  // namespace url::detail
