// Linux stand-in for CoreFoundation's immutable dictionaries (CFDictionary).
//
// Keys compare with CFEqual (so a CFNumber key matches any number of the same value, whatever
// its type); keys and values are retained as with the kCFType callbacks, which are the only ones
// the stand-in knows. A repeated key keeps its last value. Lookups are linear: the dictionaries
// here hold a handful of entries.
#pragma once

#include <CoreFoundation/CFBase.h>

struct CFDictionaryOpaque;
using CFDictionaryRef = const CFDictionaryOpaque*;
// As on the real platform, a mutable dictionary converts implicitly to an immutable reference.
using CFMutableDictionaryRef = CFDictionaryOpaque*;

struct CFDictionaryKeyCallBacks {
  CFIndex version;
};
struct CFDictionaryValueCallBacks {
  CFIndex version;
};
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CFTypeID CFDictionaryGetTypeID();
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys,
                                   const void** values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* key_callbacks,
                                   const CFDictionaryValueCallBacks* value_callbacks);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// Borrowed, or NULL when the key is absent.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef dictionary, const void* key,
                                      const void** value);
Boolean CFDictionaryContainsKey(CFDictionaryRef dictionary, const void* key);

// Mutable dictionaries. `capacity` is a hint (0 for none). Setting a value on a dictionary that
// was not created mutable is a fault, as on the real platform.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* key_callbacks,
                                                 const CFDictionaryValueCallBacks* value_callbacks);
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                                     CFDictionaryRef dictionary);
// Retains `key` and `value`; replaces the value of an existing key.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
