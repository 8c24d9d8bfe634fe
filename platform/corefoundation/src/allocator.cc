// Linux stand-in for CoreFoundation: the allocator constants other than the default (NULL) one.
#include <CoreFoundation/CFBase.h>

struct CFAllocatorOpaque {
  int unused;
};

namespace {
const CFAllocatorOpaque kNullAllocator{0};
}  // namespace

const CFAllocatorRef kCFAllocatorNull = &kNullAllocator;
