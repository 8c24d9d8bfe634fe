// The catalogue's entry operations: what the JavaScript functions call. Each takes the
// catalogue's one lock for its whole run and hands out copies, never references.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "font_info.h"
#include "font_result.h"

namespace font_lib {

// Brings the catalogue up to date first, then gives every file with its faces.
FontResult<FontMap> get_all_fonts();
FontResult<std::string> get_all_fonts_json();
// The same text, shared instead of copied: when nothing changed since the previous call, the very
// same object as then, so a caller may keep what it made of it.
FontResult<std::shared_ptr<const std::string>> get_all_fonts_json_shared();

// What the last update that changed anything added or altered, and when; absent until one has.
FontResult<std::optional<FontMap>> get_cache_modified_fonts();
FontResult<std::optional<std::string>> get_cache_modified_fonts_json();
FontResult<std::optional<std::int64_t>> get_cache_modified_at();

}  // namespace font_lib
