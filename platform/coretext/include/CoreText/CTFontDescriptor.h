// Linux stand-in for CoreText's font descriptors: a descriptor is a dictionary of attributes
// describing one face (its names, file URL, normalised traits, variation settings).
//
// Real descriptors are resolved lazily against the installed fonts, so an attribute can appear
// that was never set; the stand-in answers exactly from the attributes it was created with.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

struct CTFontDescriptorOpaque;
using CTFontDescriptorRef = const CTFontDescriptorOpaque*;

// Attribute keys: a CFURL, three CFStrings, a traits CFDictionary, and a CFDictionary from axis
// identifier (CFNumber) to axis value (CFNumber).
extern const CFStringRef kCTFontURLAttribute;
extern const CFStringRef kCTFontNameAttribute;
extern const CFStringRef kCTFontFamilyNameAttribute;
extern const CFStringRef kCTFontStyleNameAttribute;
extern const CFStringRef kCTFontTraitsAttribute;
extern const CFStringRef kCTFontVariationAttribute;

// Keys of the traits dictionary, each a floating-point CFNumber in -1..1 (0 is regular/normal/
// upright).
extern const CFStringRef kCTFontWeightTrait;
extern const CFStringRef kCTFontWidthTrait;
extern const CFStringRef kCTFontSlantTrait;

CFTypeID CTFontDescriptorGetTypeID();
CTFontDescriptorRef CTFontDescriptorCreateWithAttributes(CFDictionaryRef attributes);
// The attribute's value with a claim for the caller, or NULL when the descriptor lacks it.
CFTypeRef CTFontDescriptorCopyAttribute(CTFontDescriptorRef descriptor, CFStringRef attribute);
