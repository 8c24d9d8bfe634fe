#include "url/unicode_nfc.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace url::detail {
namespace {

namespace t = idna_tables;

// Hangul syllables decompose and compose by arithmetic rather than through the tables.
constexpr char32_t kSBase = 0xAC00;
constexpr char32_t kLBase = 0x1100;
constexpr char32_t kVBase = 0x1161;
constexpr char32_t kTBase = 0x11A7;
constexpr char32_t kLCount = 19;
constexpr char32_t kVCount = 21;
constexpr char32_t kTCount = 28;
constexpr char32_t kNCount = kVCount * kTCount;
constexpr char32_t kSCount = kLCount * kNCount;

// Nothing below U+00C0 decomposes and nothing below U+0300 has a non-zero combining class.
constexpr char32_t kFirstDecomposable = 0xC0;
constexpr char32_t kFirstCombining = 0x300;

void append_decomposition(std::u32string& out, char32_t cp) {
  if (cp >= kSBase && cp < kSBase + kSCount) {
    const char32_t index = cp - kSBase;
    out.push_back(kLBase + index / kNCount);
    out.push_back(kVBase + (index % kNCount) / kTCount);
    if (index % kTCount != 0) out.push_back(kTBase + index % kTCount);
    return;
  }
  const t::Decomposition* begin = t::kDecompositions;
  const t::Decomposition* end = begin + t::kDecompositionsSize;
  const auto* found = std::lower_bound(begin, end, cp, [](const t::Decomposition& d, char32_t c) { return d.code_point < c; });
  if (found == end || found->code_point != cp) {
    out.push_back(cp);
    return;
  }
  out.append(t::kPool + found->offset, found->length);
}

// For each block of 256 code points, the range that covers its first code point, so that a
// look-up searches only the few ranges that start inside one block.
template <class Range>
class BlockIndex {
 public:
  BlockIndex(const Range* ranges, std::size_t size) : ranges_(ranges), size_(size) {
    std::size_t range = 0;
    for (std::size_t block = 0; block < kBlocks; ++block) {
      const auto first = static_cast<char32_t>(block << kShift);
      while (range + 1 < size && ranges[range + 1].first <= first) ++range;
      start_[block] = static_cast<std::uint16_t>(range);
    }
  }

  const Range& find(char32_t cp) const noexcept {
    if (cp > kLastCodePoint) cp = kLastCodePoint;
    const std::size_t block = cp >> kShift;
    const Range* begin = ranges_ + start_[block];
    const Range* end = block + 1 < kBlocks ? ranges_ + start_[block + 1] + 1 : ranges_ + size_;
    const auto* found = std::upper_bound(begin, end, cp, [](char32_t c, const Range& r) { return c < r.first; });
    return *(found - 1);
  }

 private:
  static constexpr char32_t kLastCodePoint = 0x10FFFF;
  static constexpr unsigned kShift = 8;
  static constexpr std::size_t kBlocks = (kLastCodePoint >> kShift) + 1;
  const Range* ranges_;
  std::size_t size_;
  std::array<std::uint16_t, kBlocks> start_{};
};

// Zero when the pair has no primary composite.
char32_t compose(char32_t first, char32_t second) {
  if (first >= kLBase && first < kLBase + kLCount && second >= kVBase && second < kVBase + kVCount) {
    return kSBase + ((first - kLBase) * kVCount + (second - kVBase)) * kTCount;
  }
  if (first >= kSBase && first < kSBase + kSCount && (first - kSBase) % kTCount == 0 && second > kTBase &&
      second < kTBase + kTCount) {
    return first + (second - kTBase);
  }
  const t::Composition* begin = t::kCompositions;
  const t::Composition* end = begin + t::kCompositionsSize;
  const auto* found = std::lower_bound(begin, end, std::pair{first, second}, [](const t::Composition& c, std::pair<char32_t, char32_t> key) {
    return c.first < key.first || (c.first == key.first && c.second < key.second);
  });
  return found != end && found->first == first && found->second == second ? found->composite : 0;
}

// A code point with its packed properties.
struct Coded {
  char32_t cp;
  std::uint32_t properties;
};

// Canonical ordering: a stable sort of each run of non-starters by combining class. Text people
// write has runs of two or three marks, which a few swaps order; a host can be one long run,
// which is sorted by counting so that the pass stays linear.
void put_in_canonical_order(std::vector<Coded>& text) {
  constexpr std::size_t kShortRun = 16;
  std::vector<Coded> sorted;
  const auto order = [](const Coded& c) { return t::combining_order(c.properties); };
  for (std::size_t begin = 0; begin < text.size();) {
    if (order(text[begin]) == 0) {
      ++begin;
      continue;
    }
    std::size_t end = begin + 1;
    while (end < text.size() && order(text[end]) != 0) ++end;
    if (end - begin <= kShortRun) {
      for (std::size_t i = begin + 1; i < end; ++i) {
        for (std::size_t j = i; j > begin && order(text[j - 1]) > order(text[j]); --j) std::swap(text[j], text[j - 1]);
      }
    } else {
      std::array<std::size_t, 257> start{};
      for (std::size_t i = begin; i < end; ++i) ++start[order(text[i]) + 1];
      for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
      sorted.resize(end - begin);
      for (std::size_t i = begin; i < end; ++i) sorted[start[order(text[i])]++] = text[i];
      std::copy(sorted.begin(), sorted.end(), text.begin() + static_cast<std::ptrdiff_t>(begin));
    }
    begin = end;
  }
}

}  // namespace

const t::MappingRange& idna_mapping(char32_t cp) noexcept {
  static const BlockIndex<t::MappingRange> index(t::kMapping, t::kMappingSize);
  return index.find(cp);
}

std::uint32_t unicode_properties(char32_t cp) noexcept {
  static const BlockIndex<t::PropertyRange> index(t::kProperties, t::kPropertiesSize);
  return index.find(cp).value;
}

void to_nfc(std::u32string& text) {
  // Text made only of code points that neither decompose away, reorder nor combine with what
  // precedes them is already in NFC; hosts almost always are.
  bool inert = true;
  for (const char32_t cp : text) {
    if (cp >= kFirstCombining && !t::is_nfc_inert(unicode_properties(cp))) {
      inert = false;
      break;
    }
  }
  if (inert) return;

  std::u32string decomposed;
  decomposed.reserve(text.size() + 8);
  for (const char32_t cp : text) {
    if (cp >= kFirstDecomposable && t::decomposes(unicode_properties(cp))) {
      append_decomposition(decomposed, cp);
    } else {
      decomposed.push_back(cp);
    }
  }

  std::vector<Coded> coded(decomposed.size());
  for (std::size_t i = 0; i < decomposed.size(); ++i) coded[i] = {decomposed[i], unicode_properties(decomposed[i])};
  put_in_canonical_order(coded);
  const auto order = [&](std::size_t i) { return t::combining_order(coded[i].properties); };

  // Canonical composition: a character joins the last starter unless something between them
  // is a starter or has a class at least as high as its own.
  text.clear();
  std::size_t starter = std::u32string::npos;
  int previous = -1;  // class of the last character kept after the starter; -1 right after it
  for (std::size_t i = 0; i < coded.size(); ++i) {
    const char32_t cp = coded[i].cp;
    const int cc = order(i);
    if (starter != std::u32string::npos && (previous == -1 || previous < cc) &&
        t::composes_with_previous(coded[i].properties)) {
      const char32_t composite = compose(text[starter], cp);
      if (composite != 0) {
        text[starter] = composite;
        continue;
      }
    }
    if (cc == 0) {
      starter = text.size();
      previous = -1;
    } else {
      previous = cc;
    }
    text.push_back(cp);
  }
}

}  // namespace url::detail
