// Per-face metadata through CoreText's font descriptors: the fallback for files FreeType gives
// nothing for. Weight, width class and italic come from CoreText's normalised traits.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <vector>

#include "parsing/bindings.h"

namespace bindings {

// One record per descriptor CoreText returns for the file, in its order, skipping descriptors
// without a PostScript name, path, family or style, and those whose PostScript name starts
// with ".".
[[nodiscard]] std::vector<Font> ParseFontsFromPathOS(const std::string& path);

// UTF-8 text of the string under `key`, or "" when the dictionary is null, the key is absent,
// the value is not a string or cannot be converted.
[[nodiscard]] std::string GetCStringFromDictionary(CFDictionaryRef dictionary, CFStringRef key);

}  // namespace bindings
