// Linux stand-in only: the in-process registry that plays the part of the font files CoreText
// would read. Tests register, per file path, the descriptors CoreText would return for that file.
// The registry is process-wide and locked, so any thread may use it.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreText/CTFontDescriptor.h>

#include <string>

namespace coretext_standin {

// A descriptor with attributes, whose fonts report `variation_axes` (an array of axis
// dictionaries, or NULL for none) from CTFontCopyVariationAxes. Owned by the caller.
CTFontDescriptorRef CreateDescriptor(CFDictionaryRef attributes, CFArrayRef variation_axes);

// From now on CTFontManagerCreateFontDescriptorsFromURL returns `descriptors` (an array that may
// hold NULL entries) for a URL whose POSIX path is `path`, byte for byte. The registry retains
// the array; registering a path again replaces its array.
void RegisterFontFile(const std::string& path, CFArrayRef descriptors);
void UnregisterFontFile(const std::string& path);

}  // namespace coretext_standin
