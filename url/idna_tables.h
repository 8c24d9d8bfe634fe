// Unicode data for UTS #46 processing of hosts, generated into idna_tables.cc by
// url/tools/make_idna_tables.mjs, every table from the one version Unicode 17.0.0: a mapping of
// one version beside properties of another accepts what no version does. Every table is sorted
// by code point and holds ranges: an entry covers code points up to the next entry's first one.
// Mapped and decomposed text lives in one pool of code points.
#pragma once

#include <cstddef>
#include <cstdint>

namespace url::detail::idna_tables {

enum class Status : std::uint8_t { Valid = 0, Mapped = 1, Ignored = 2, Disallowed = 3 };

struct MappingRange {
  char32_t first;
  std::uint8_t status;   // a Status
  std::uint8_t length;   // of the mapping, for Status::Mapped
  std::uint16_t offset;  // into kPool
};

enum class Bidi : std::uint8_t { L, R, AL, AN, EN, ES, CS, ET, ON, BN, NSM, Other };
enum class Joining : std::uint8_t { None, D, L, R, T };

// `value` packs the properties below; see the accessors.
struct PropertyRange {
  char32_t first;
  std::uint32_t value;
};

struct Decomposition {
  char32_t code_point;
  std::uint8_t length;  // full canonical decomposition, already in canonical order
  std::uint16_t offset;
};

struct Composition {
  char32_t first;
  char32_t second;
  char32_t composite;
};

extern const char32_t kPool[];
extern const MappingRange kMapping[];
extern const std::size_t kMappingSize;
extern const PropertyRange kProperties[];
extern const std::size_t kPropertiesSize;
extern const Decomposition kDecompositions[];
extern const std::size_t kDecompositionsSize;
extern const Composition kCompositions[];
extern const std::size_t kCompositionsSize;

inline Bidi bidi_of(std::uint32_t value) { return static_cast<Bidi>(value & 0xFU); }
inline Joining joining_of(std::uint32_t value) { return static_cast<Joining>((value >> 4) & 0x7U); }
// General_Category=Mark.
inline bool is_mark(std::uint32_t value) { return (value & 0x80U) != 0; }
// Ranks that keep the order and equality of Canonical_Combining_Class, which is all that
// canonical ordering and composition compare; 0 is class 0.
inline std::uint8_t combining_order(std::uint32_t value) { return static_cast<std::uint8_t>(value >> 8); }
// Canonical_Combining_Class=Virama.
inline bool is_virama(std::uint32_t value) { return (value & 0x10000U) != 0; }
// NFC_Quick_Check=Yes with class 0: text made only of these is already in NFC.
inline bool is_nfc_inert(std::uint32_t value) { return (value & 0x20000U) != 0; }
// Has a canonical decomposition (Hangul syllables included).
inline bool decomposes(std::uint32_t value) { return (value & 0x40000U) != 0; }
// May compose with the code point before it (NFC_Quick_Check=Maybe).
inline bool composes_with_previous(std::uint32_t value) { return (value & 0x80000U) != 0; }

}  // namespace url::detail::idna_tables
