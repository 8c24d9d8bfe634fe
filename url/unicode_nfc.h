// Unicode 17 normalisation form C and the per-code-point look-ups UTS #46 needs, on the tables
// of idna_tables.cc. The system ICU may carry an older Unicode, and hosts must follow the
// edition the URL Standard's data is written against.
#pragma once

#include <cstdint>
#include <string>

#include "url/idna_tables.h"

namespace url::detail {

// The MappingRange covering `cp`.
[[nodiscard]] const idna_tables::MappingRange& idna_mapping(char32_t cp) noexcept;
// The packed properties of `cp`; read them with the accessors in idna_tables.h.
[[nodiscard]] std::uint32_t unicode_properties(char32_t cp) noexcept;

// Replaces `text` by its NFC form.
void to_nfc(std::u32string& text);

}  // namespace url::detail
