// Linux stand-in for CoreFoundation, the base layer: reference-counted objects behind opaque
// references, retain/release, type IDs and value equality.
//
// Quirks kept from the real framework: CFRetain(NULL) and CFRelease(NULL) are faults (the process
// aborts), so callers guard against null (AutoCFRelease does); CFEqual on NULL is a fault too.
// Allocators are accepted and ignored; pass kCFAllocatorDefault.
#pragma once

#include <cstdint>

using Boolean = unsigned char;
using CFIndex = long;
using CFTypeID = unsigned long;
using CFTypeRef = const void*;
using UInt8 = std::uint8_t;

struct CFAllocatorOpaque;
using CFAllocatorRef = const CFAllocatorOpaque*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
// Passed as a deallocator, it means "never free the bytes" (the caller keeps them alive).
extern const CFAllocatorRef kCFAllocatorNull;

struct CFRange {
  CFIndex location;
  CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

// Returns `ref`, with one more claim on it.
CFTypeRef CFRetain(CFTypeRef ref);
// Gives up one claim; the object is freed with the last one.
void CFRelease(CFTypeRef ref);
CFIndex CFGetRetainCount(CFTypeRef ref);
CFTypeID CFGetTypeID(CFTypeRef ref);
// Strings compare by text, numbers by value, URLs by path; other objects by identity.
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
