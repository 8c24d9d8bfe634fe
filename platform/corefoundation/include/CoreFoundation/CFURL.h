// Linux stand-in for CoreFoundation's URLs (CFURL), as far as file paths go.
//
// Only the POSIX path style exists. The real framework percent-encodes the path into a file URL
// and resolves a relative path against the working folder; the stand-in keeps the path text as
// given and hands it back unchanged. An empty path gives no URL (NULL), as on the real platform.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFString.h>

struct CFURLOpaque;
using CFURLRef = const CFURLOpaque*;

enum CFURLPathStyle : CFIndex {
  kCFURLPOSIXPathStyle = 0,
};

CFTypeID CFURLGetTypeID();
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef path,
                                       CFURLPathStyle style, Boolean is_directory);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
