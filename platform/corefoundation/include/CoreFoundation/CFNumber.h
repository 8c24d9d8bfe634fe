// Linux stand-in for CoreFoundation's numbers (CFNumber): 32- and 64-bit integers and doubles.
//
// As on the real platform, CFNumberGetValue always stores the nearest value of the requested type
// and returns false when that loses information (a fraction, an out-of-range value, NaN to an
// integer); CFNumberIsFloatType tells how the number was created.
#pragma once

#include <CoreFoundation/CFBase.h>

struct CFNumberOpaque;
using CFNumberRef = const CFNumberOpaque*;

enum CFNumberType : CFIndex {
  kCFNumberSInt32Type = 1,
  kCFNumberSInt64Type = 2,
  kCFNumberFloat64Type = 3,
};

CFTypeID CFNumberGetTypeID();
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);
Boolean CFNumberIsFloatType(CFNumberRef number);
