// The catalogue's entry operations: what the JavaScript functions call. Each takes the
// catalogue's one lock for its whole run and hands out copies, never references. None can fail:
// an update that cannot read a font leaves it out, and a catalogue always serialises.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "font_info.h"

namespace font_lib {

// Brings the catalogue up to date first, then gives every file with its faces.
[[nodiscard]] FontMap get_all_fonts();
[[nodiscard]] std::string get_all_fonts_json();
// The same text, shared instead of copied: when nothing changed since the previous call, the very
// same object as then, so a caller may keep what it made of it.
[[nodiscard]] std::shared_ptr<const std::string> get_all_fonts_json_shared();

// What the last update that changed anything added or altered, and when; absent until one has.
[[nodiscard]] std::optional<FontMap> get_cache_modified_fonts();
[[nodiscard]] std::optional<std::string> get_cache_modified_fonts_json();
[[nodiscard]] std::optional<std::int64_t> get_cache_modified_at();

}  // namespace font_lib
