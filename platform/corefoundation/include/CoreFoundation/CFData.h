// Linux stand-in for CoreFoundation's immutable byte buffers (CFData).
//
// Reading a range outside the buffer is a fault, as on the real platform.
#pragma once

#include <CoreFoundation/CFBase.h>

struct CFDataOpaque;
using CFDataRef = const CFDataOpaque*;

CFTypeID CFDataGetTypeID();
// Copies `length` bytes; NULL bytes are allowed only with length 0.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
// Borrowed: valid while the data lives.
const UInt8* CFDataGetBytePtr(CFDataRef data);
void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer);
