// Our own UTS #46 rather than ICU's: the system ICU lags the Unicode edition the URL Standard
// follows, and loading it costs the launcher milliseconds that an ASCII link never needs.
#include "url/idna.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/utf8.h"
#include "url/idna_tables.h"
#include "url/punycode.h"
#include "url/unicode_nfc.h"

namespace url::detail {
namespace {

namespace t = idna_tables;
using t::Bidi;
using t::Joining;
using t::Status;

constexpr char32_t kZwnj = 0x200C;
constexpr char32_t kZwj = 0x200D;
// Below U+0300 nothing combines or reorders, and nothing is right-to-left.
constexpr char32_t kFirstCombining = 0x300;

bool is_rtl(Bidi bidi) { return bidi == Bidi::R || bidi == Bidi::AL || bidi == Bidi::AN; }

// What the mapped text holds, gathered while mapping so that later steps skip what they need not do.
struct Seen {
  bool not_nfc_inert = false;
  bool right_to_left = false;
};

void note(Seen& seen, char32_t cp) {
  if (cp < kFirstCombining) return;
  const std::uint32_t properties = unicode_properties(cp);
  seen.not_nfc_inert = seen.not_nfc_inert || !t::is_nfc_inert(properties);
  seen.right_to_left = seen.right_to_left || is_rtl(t::bidi_of(properties));
}

// Step 1 of processing: mapping. A disallowed code point is an error, and one error fails the
// whole host, so it stops here.
bool map_domain(const std::vector<std::uint32_t>& input, std::u32string& out, Seen& seen) {
  out.reserve(input.size());
  for (const char32_t cp : input) {
    if (cp < 0x80) {
      out.push_back(cp >= 'A' && cp <= 'Z' ? cp | 0x20 : cp);
      continue;
    }
    const t::MappingRange& range = idna_mapping(cp);
    switch (static_cast<Status>(range.status)) {
      case Status::Valid:
        out.push_back(cp);
        note(seen, cp);
        break;
      case Status::Mapped:
        for (std::size_t i = 0; i < range.length; ++i) {
          out.push_back(t::kPool[range.offset + i]);
          note(seen, t::kPool[range.offset + i]);
        }
        break;
      case Status::Ignored:
        break;
      case Status::Disallowed:
        return false;
    }
  }
  return true;
}

bool is_ascii(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; });
}

bool starts_with_ace_prefix(std::u32string_view label) { return label.starts_with(U"xn--"); }

// CheckJoiners: the ContextJ rules of IDNA2008 for U+200C and U+200D.
bool joiners_allowed(std::u32string_view label) {
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] != kZwnj && label[i] != kZwj) continue;
    if (i > 0 && t::is_virama(unicode_properties(label[i - 1]))) continue;
    if (label[i] == kZwj) return false;
    // (Joining_Type:{L,D})(Joining_Type:T)*\u200C(Joining_Type:T)*(Joining_Type:{R,D})
    std::size_t before = i;
    Joining left = Joining::None;
    while (before > 0) {
      left = t::joining_of(unicode_properties(label[--before]));
      if (left != Joining::T) break;
    }
    std::size_t after = i + 1;
    Joining right = Joining::None;
    for (; after < label.size(); ++after) {
      right = t::joining_of(unicode_properties(label[after]));
      if (right != Joining::T) break;
    }
    if (!(left == Joining::L || left == Joining::D) || !(right == Joining::R || right == Joining::D)) return false;
  }
  return true;
}

// The six conditions of RFC 5893, section 2, for one label of a bidi domain name.
bool bidi_allowed(std::u32string_view label) {
  if (label.empty()) return true;
  const Bidi first = t::bidi_of(unicode_properties(label.front()));
  if (first != Bidi::L && first != Bidi::R && first != Bidi::AL) return false;
  const bool rtl = first != Bidi::L;
  bool has_en = false;
  bool has_an = false;
  Bidi last = first;
  for (const char32_t cp : label) {
    const Bidi bidi = t::bidi_of(unicode_properties(cp));
    switch (bidi) {
      case Bidi::EN:
        has_en = true;
        break;
      case Bidi::AN:
        if (!rtl) return false;
        has_an = true;
        break;
      case Bidi::R:
      case Bidi::AL:
        if (!rtl) return false;
        break;
      case Bidi::L:
        if (rtl) return false;
        break;
      case Bidi::ES:
      case Bidi::CS:
      case Bidi::ET:
      case Bidi::ON:
      case Bidi::BN:
      case Bidi::NSM:
        break;
      case Bidi::Other:
        return false;
    }
    if (bidi != Bidi::NSM) last = bidi;
  }
  if (rtl) return (last == Bidi::R || last == Bidi::AL || last == Bidi::EN || last == Bidi::AN) && !(has_en && has_an);
  return last == Bidi::L || last == Bidi::EN;
}

// The validity criteria for nontransitional processing, less bidi, which needs the whole domain.
bool label_valid(std::u32string_view label, bool decoded) {
  if (label.empty()) return true;
  if (starts_with_ace_prefix(label)) return false;
  if (t::is_mark(unicode_properties(label.front()))) return false;
  for (const char32_t cp : label) {
    if (cp == '.') return false;
    // Mapping already left only valid code points in labels that were not Punycode.
    if (decoded && cp >= 0x80 && static_cast<Status>(idna_mapping(cp).status) != Status::Valid) return false;
    if (decoded && cp >= 'A' && cp <= 'Z') return false;
  }
  if (decoded) {
    std::u32string normalized(label);
    to_nfc(normalized);
    if (normalized != label) return false;
  }
  return joiners_allowed(label);
}

}  // namespace

base::Result<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  const base::unexpected failure(ParseError::IdnaError);
  std::u32string mapped;
  Seen seen;
  if (!map_domain(base::decode_utf8(domain), mapped, seen)) return failure;
  if (seen.not_nfc_inert) to_nfc(mapped);

  // The labels as mapped; "xn--" labels also decoded, for the checks, and written out as they came.
  struct Label {
    std::u32string_view source;
    std::optional<std::u32string> decoded;
    std::u32string_view text() const { return decoded ? std::u32string_view(*decoded) : source; }
  };
  std::vector<Label> labels;
  const std::u32string_view whole(mapped);
  for (std::size_t start = 0;;) {
    const std::size_t dot = whole.find(U'.', start);
    labels.push_back({whole.substr(start, dot == std::u32string_view::npos ? dot : dot - start), std::nullopt});
    if (dot == std::u32string_view::npos) break;
    start = dot + 1;
  }

  // Normalisation neither adds nor removes right-to-left code points, but a decoded label may.
  bool bidi_domain = seen.right_to_left;
  for (Label& label : labels) {
    if (starts_with_ace_prefix(label.source)) {
      if (!is_ascii(label.source)) return failure;
      std::string ascii;
      for (const char32_t cp : label.source.substr(4)) ascii.push_back(static_cast<char>(cp));
      label.decoded = punycode_decode(ascii);
      if (!label.decoded || label.decoded->empty() || is_ascii(*label.decoded)) return failure;
    }
    if (!label_valid(label.text(), label.decoded.has_value())) return failure;
    if (label.decoded && !bidi_domain) {
      for (const char32_t cp : *label.decoded) {
        if (cp >= kFirstCombining && is_rtl(t::bidi_of(unicode_properties(cp)))) {
          bidi_domain = true;
          break;
        }
      }
    }
  }
  if (bidi_domain) {
    for (const Label& label : labels) {
      if (!bidi_allowed(label.text())) return failure;
    }
  }

  std::string out;
  out.reserve(domain.size() + 8);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) out.push_back('.');
    const std::u32string_view source = labels[i].source;
    if (is_ascii(source)) {
      for (const char32_t cp : source) out.push_back(static_cast<char>(cp));
    } else {
      out += "xn--";
      if (!punycode_encode(source, out)) return failure;
    }
  }
  if (out.empty()) return failure;
  return out;
}

}  // namespace url::detail
