// The scope guard for IOKit objects (iterators, registry entries, services), which IOKit hands out
// as plain handles released with IOObjectRelease. Only for code that uses IOKit itself.
#pragma once

#include <IOKit/IOKitLib.h>
#include <ScopedTypeRef.h>

struct IOObjectTraits {
  static constexpr io_object_t InvalidValue() noexcept { return IO_OBJECT_NULL; }
  static void Release(io_object_t object) noexcept { IOObjectRelease(object); }
};

// ScopedIOObject iterator_guard(iterator);
using ScopedIOObject = ScopedTypeRef<io_object_t, IOObjectTraits>;
