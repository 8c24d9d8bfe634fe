// Decoding of SFNT name records (the font's `name` table) into UTF-8.
//
// FreeType's own family and style names are ASCII only: it turns every other character into "?".
// The metadata reader decodes the records itself where that happened.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

namespace bindings {

// A newly allocated, zero-terminated UTF-8 text that the caller releases with free(), or null
// when the record's character set is unsupported (the CJK sets), its bytes are broken (bad
// UTF-16), or memory runs out.
[[nodiscard]] char* FcSfntNameTranscode(const FT_SfntName* record);

}  // namespace bindings
