// Per-face metadata through FreeType: one bindings::Font for every face of a font file and, for a
// variable face, for every named instance (never for the default instance on its own). Reading a
// file stops once it has given one record more than kMaxRecordsPerFile.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "parsing/bindings.h"

namespace bindings {

// Opens face number `index` (-1: only count the faces) into `face`; returns 0 on success.
using FaceOpener = std::function<FT_Error(FT_Long index, FT_Face* face)>;

// The records of every path in set order. A file FreeType gives no record for is handed to
// ParseFontsFromPathOS. Creates and destroys its own FreeType library, so any thread may call it.
[[nodiscard]] std::vector<Font> ParseFontsFromPathsFT(const std::set<std::string>& paths);

// The records of one file, read with `library`.
[[nodiscard]] std::vector<Font> ParseFontsFromPathFT(const std::string& path, FT_Library library);

// The face loop, whatever the faces are opened from. `opener` must open faces in `library`.
[[nodiscard]] std::vector<Font> ParseFontsFT(const std::string& path, FT_Library library,
                                             const FaceOpener& opener);

// What ParseFontsFT gives, with one open fewer: the face count is taken from face 0 rather than
// from a face opened only to count (which costs a Type 1 font a second decryption). Where face 0
// does not open, it is ParseFontsFT.
[[nodiscard]] std::vector<Font> ParseFontsFromFirstFaceFT(const std::string& path, FT_Library library,
                                                          const FaceOpener& opener);

// Fills `font` (all but `path`) from an open face and returns 0, or returns 1, leaving `font`
// alone, for a face that is not to be reported. `mm_var` and the 1-based `instance` select a
// named instance, already set on the face; a face without variations passes null and -1.
[[nodiscard]] int ReportFontFaceMetadataFT(FT_Face face, FT_MM_Var* mm_var, int instance,
                                           Font& font);

// first + "-" + second without ASCII white space, e.g. "Open Sans", "Semi Bold" →
// "OpenSans-SemiBold". Newly allocated; the caller releases it with free(). Null only when
// memory runs out.
[[nodiscard]] char* FormatPostscriptName(const char* first, const char* second);

}  // namespace bindings
