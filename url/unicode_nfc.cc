#include "url/unicode_nfc.h"

#include <algorithm>

namespace link_relay::url::detail {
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

std::uint8_t combining_order(char32_t cp) {
  return cp < kFirstCombining ? 0 : t::combining_order(unicode_properties(cp));
}

void append_decomposition(std::u32string& out, char32_t cp) {
  if (cp < kFirstDecomposable) {
    out.push_back(cp);
    return;
  }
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

}  // namespace

const t::MappingRange& idna_mapping(char32_t cp) noexcept {
  const auto* found = std::upper_bound(t::kMapping, t::kMapping + t::kMappingSize, cp,
                                       [](char32_t c, const t::MappingRange& r) { return c < r.first; });
  return *(found - 1);  // the first range starts at U+0000
}

std::uint32_t unicode_properties(char32_t cp) noexcept {
  const auto* found = std::upper_bound(t::kProperties, t::kProperties + t::kPropertiesSize, cp,
                                       [](char32_t c, const t::PropertyRange& r) { return c < r.first; });
  return (found - 1)->value;
}

void to_nfc(std::u32string& text) {
  // Text that neither decomposes nor combines is already in NFC; hosts mostly are.
  bool plain = true;
  for (const char32_t cp : text) {
    if (cp >= kFirstDecomposable) {
      plain = false;
      break;
    }
  }
  if (plain) return;

  std::u32string decomposed;
  decomposed.reserve(text.size() + 8);
  for (const char32_t cp : text) append_decomposition(decomposed, cp);

  // Canonical ordering: a stable sort of each run of non-starters by combining class.
  std::basic_string<std::uint8_t> order(decomposed.size(), 0);
  for (std::size_t i = 0; i < decomposed.size(); ++i) order[i] = combining_order(decomposed[i]);
  for (std::size_t i = 1; i < decomposed.size(); ++i) {
    for (std::size_t j = i; j > 0 && order[j] != 0 && order[j - 1] > order[j]; --j) {
      std::swap(order[j], order[j - 1]);
      std::swap(decomposed[j], decomposed[j - 1]);
    }
  }

  // Canonical composition: a character joins the last starter unless something between them
  // is a starter or has a class at least as high as its own.
  text.clear();
  std::size_t starter = std::u32string::npos;
  int previous = -1;  // class of the last character kept after the starter; -1 right after it
  for (std::size_t i = 0; i < decomposed.size(); ++i) {
    const char32_t cp = decomposed[i];
    const int cc = order[i];
    if (starter != std::u32string::npos && (previous == -1 || previous < cc)) {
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

}  // namespace link_relay::url::detail
