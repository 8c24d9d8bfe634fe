// Linux stand-in for CoreText's font objects, as far as variation axes go.
//
// A real font reads its axes from the font file; a stand-in font reports the axes that the
// registry gave its descriptor (see StandInRegistry.h). As on the real platform, a font without
// axes gives NULL rather than an empty array. CGFloat and CGAffineTransform belong to
// CoreGraphics on the real platform.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreText/CTFontDescriptor.h>

using CGFloat = double;
struct CGAffineTransform {
  CGFloat a, b, c, d, tx, ty;
};

struct CTFontOpaque;
using CTFontRef = const CTFontOpaque*;

// Keys of one axis dictionary: identifier (CFNumber, the four tag bytes as a 32-bit integer),
// name (CFString), minimum, maximum and default value (CFNumbers).
extern const CFStringRef kCTFontVariationAxisIdentifierKey;
extern const CFStringRef kCTFontVariationAxisNameKey;
extern const CFStringRef kCTFontVariationAxisMinimumValueKey;
extern const CFStringRef kCTFontVariationAxisMaximumValueKey;
extern const CFStringRef kCTFontVariationAxisDefaultValueKey;

CFTypeID CTFontGetTypeID();
// A size of 0 means the default size; `matrix` may be NULL.
CTFontRef CTFontCreateWithFontDescriptor(CTFontDescriptorRef descriptor, CGFloat size,
                                         const CGAffineTransform* matrix);
CFArrayRef CTFontCopyVariationAxes(CTFontRef font);
