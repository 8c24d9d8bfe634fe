// Linux stand-in for CoreFoundation's immutable strings (CFString).
//
// Like the real type a string holds UTF-16 code units: CFStringGetLength counts units, not bytes,
// and CFStringGetMaximumSizeForEncoding gives the worst case for that many units (3 bytes each in
// UTF-8). Only UTF-8 and ASCII are supported. Creation fails (NULL) on bytes that are invalid in
// the encoding, and CFStringGetCString fails when the text and its terminator do not fit.
#pragma once

#include <CoreFoundation/CFBase.h>

struct CFStringOpaque;
using CFStringRef = const CFStringOpaque*;

using CFStringEncoding = std::uint32_t;
inline constexpr CFStringEncoding kCFStringEncodingASCII = 1;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 2;
inline constexpr CFIndex kCFNotFound = -1;

CFTypeID CFStringGetTypeID();
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                      CFStringEncoding encoding);
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex buffer_size,
                           CFStringEncoding encoding);
// Copies `bytes`; NULL when they are not valid in `encoding`.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef allocator, const UInt8* bytes,
                                    CFIndex byte_count, CFStringEncoding encoding,
                                    Boolean is_external_representation);
// The real framework may keep pointing at `bytes` (hence "no copy"); the stand-in always converts
// them into a string of its own, so the bytes need only outlive the call. `contents_deallocator`
// is accepted and ignored: pass kCFAllocatorNull for bytes the caller owns.
CFStringRef CFStringCreateWithBytesNoCopy(CFAllocatorRef allocator, const UInt8* bytes,
                                          CFIndex byte_count, CFStringEncoding encoding,
                                          Boolean is_external_representation,
                                          CFAllocatorRef contents_deallocator);
CFIndex CFStringGetLength(CFStringRef string);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringHasPrefix(CFStringRef string, CFStringRef prefix);

// A constant string: never freed, so it need not be (but may be) released. The text is UTF-8.
CFStringRef CFStandInConstantString(const char* text);
#define CFSTR(literal) CFStandInConstantString("" literal "")
