// Linux stand-in for CoreFoundation's immutable arrays (CFArray).
//
// The stand-in always behaves as if kCFTypeArrayCallBacks were given: elements are retained by
// the array and released with it. NULL elements are allowed and kept. Reading outside the array
// is a fault, as on the real platform.
#pragma once

#include <CoreFoundation/CFBase.h>

struct CFArrayOpaque;
using CFArrayRef = const CFArrayOpaque*;

struct CFArrayCallBacks {
  CFIndex version;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

using CFArrayApplierFunction = void (*)(const void* value, void* context);

CFTypeID CFArrayGetTypeID();
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count,
                         const CFArrayCallBacks* callbacks);
CFIndex CFArrayGetCount(CFArrayRef array);
// Borrowed: the array keeps its claim.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
void CFArrayApplyFunction(CFArrayRef array, CFRange range, CFArrayApplierFunction applier,
                          void* context);
