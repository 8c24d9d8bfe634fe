// Font enumeration: the paths of every font file the operating system knows, from CoreText.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <set>
#include <string>

namespace bindings {

// Every available font URL's POSIX path, ascending by bytes, each once. No filtering: CoreText
// decides what a font file is. Empty when CoreText gives no list.
[[nodiscard]] std::set<std::string> GetFontPaths();

// A CFArrayApplierFunction: inserts the POSIX path of the CFURL `value`, cut at its first zero
// byte, into the std::set<std::string> at `context`. A path that cannot be converted adds "".
void AvailableFontsPathsToSet(const void* value, void* context);

// UTF-8 text of a CoreFoundation string; "" when it cannot be converted or needs 4096 bytes or
// more (terminator included).
[[nodiscard]] std::string ToString(CFStringRef string);

}  // namespace bindings
