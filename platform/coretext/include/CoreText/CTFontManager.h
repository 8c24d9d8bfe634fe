// Linux stand-in for CoreText's font manager.
//
// CTFontManagerCopyAvailableFontURLs lists the font files in the font folders of fontconfig's
// configuration (the one every fontconfig program loads, so FONTCONFIG_FILE selects it), each
// file once, ascending by bytes (StandInFontFolders.h has the rule). The folders are read anew
// for every call, so a file added or removed since the previous call shows up at once, as the
// real font manager's notifications would make it. No file is opened.
//
// CTFontManagerCreateFontDescriptorsFromURL answers from the in-process registry of
// StandInRegistry.h instead of reading the file; a file nobody registered has no descriptors
// (NULL).
#pragma once

#include <CoreFoundation/CoreFoundation.h>

// An array of file CFURLs; empty when fontconfig cannot load its configuration.
CFArrayRef CTFontManagerCopyAvailableFontURLs();
// An array of CTFontDescriptorRef, or NULL.
CFArrayRef CTFontManagerCreateFontDescriptorsFromURL(CFURLRef file_url);
