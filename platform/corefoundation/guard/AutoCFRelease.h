// The one scope guard for CoreFoundation references in this code base. It is ours, not part of
// the framework, and works the same over the real CoreFoundation and the Linux stand-in.
//
// Ownership follows the framework's naming rule. A reference returned by a function whose name
// contains "Create" or "Copy" carries a claim that the receiver owns: wrap it on the line that
// receives it, check it there, and pass ownership on with std::move. A reference from a "Get"
// function is borrowed from its container and is never wrapped (CFRetain it first if it must
// outlive the container).
//
// The guard calls CFRelease when it goes out of scope, and only for a non-null reference, since
// CFRelease(NULL) is a fault. `release()` gives the reference up without releasing it (the claim
// goes to the caller); `reset()` releases early. The guard is move-only.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <memory>
#include <type_traits>

struct CFReleaser {
  void operator()(CFTypeRef ref) const noexcept { CFRelease(ref); }
};

// AutoCFRelease<CFStringRef> name(CFStringCreateWithCString(...));
template <typename Ref>
  requires std::is_pointer_v<Ref>
using AutoCFRelease = std::unique_ptr<std::remove_pointer_t<Ref>, CFReleaser>;
