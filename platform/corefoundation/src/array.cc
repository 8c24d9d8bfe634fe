// Linux stand-in for CoreFoundation: arrays.
#include <CoreFoundation/CFArray.h>

#include <vector>

#include "object.h"

namespace cf_standin {
namespace {

// Holds one claim on each non-null element from construction until destruction. This matches
// kCFTypeArrayCallBacks whatever callbacks the caller passed.
struct ArrayObject final : Object {
  static constexpr CFTypeID kTypeID = kArrayTypeID;
  explicit ArrayObject(std::vector<CFTypeRef> elements) : Object(kTypeID), values(std::move(elements)) {
    for (CFTypeRef value : values) {
      if (value != nullptr) CFRetain(value);
    }
  }
  ~ArrayObject() override {
    for (CFTypeRef value : values) {
      if (value != nullptr) CFRelease(value);
    }
  }
  std::vector<CFTypeRef> values;
};

}  // namespace
}  // namespace cf_standin

using cf_standin::ArrayObject;
using cf_standin::As;

// Only its address matters: CFArrayCreate ignores the callbacks argument.
const CFArrayCallBacks kCFTypeArrayCallBacks{0};

CFTypeID CFArrayGetTypeID() { return cf_standin::kArrayTypeID; }

CFArrayRef CFArrayCreate(CFAllocatorRef /*allocator*/, const void** values, CFIndex count,
                         const CFArrayCallBacks* /*callbacks*/) {
  // A null `values` is accepted only with count 0, which gives an empty array.
  if (count < 0 || (count > 0 && values == nullptr)) return nullptr;
  std::vector<CFTypeRef> elements(values, values + count);
  return cf_standin::ToRef<CFArrayRef>(new ArrayObject(std::move(elements)));
}

CFIndex CFArrayGetCount(CFArrayRef array) {
  return static_cast<CFIndex>(As<ArrayObject>(array).values.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  const auto& values = As<ArrayObject>(array).values;
  // A negative index or one at or past the size aborts through Fault rather than returning NULL.
  if (index < 0 || static_cast<std::size_t>(index) >= values.size()) {
    cf_standin::Fault("CFArrayGetValueAtIndex outside the array");
  }
  return values[static_cast<std::size_t>(index)];
}

void CFArrayApplyFunction(CFArrayRef array, CFRange range, CFArrayApplierFunction applier,
                          void* context) {
  const auto& values = As<ArrayObject>(array).values;
  // The end is location + length. With 3 elements, {1, 2} reaches 3 and passes; {1, 3} reaches 4
  // and faults.
  if (range.location < 0 || range.length < 0 ||
      static_cast<std::size_t>(range.location + range.length) > values.size()) {
    cf_standin::Fault("CFArrayApplyFunction outside the array");
  }
  for (CFIndex i = range.location; i < range.location + range.length; ++i) {
    // Values are passed borrowed, NULL elements included, in index order.
    applier(values[static_cast<std::size_t>(i)], context);
  }
}
