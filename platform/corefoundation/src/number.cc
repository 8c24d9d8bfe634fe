// Linux stand-in for CoreFoundation: numbers.
#include <CoreFoundation/CFNumber.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "object.h"

namespace cf_standin {
namespace {

// Holds either an int64 in `integer` or a double in `floating`, with `is_float` telling which; the
// other field stays 0. Equals compares two integers exactly, so 2^53 and 2^53+1 stay distinct.
// Once either side is a float, both sides are compared as doubles, so integer 3 equals float 3.0.
struct NumberObject final : Object {
  static constexpr CFTypeID kTypeID = kNumberTypeID;
  NumberObject() : Object(kTypeID) {}
  [[nodiscard]] bool Equals(const Object& other) const override {
    const auto& that = static_cast<const NumberObject&>(other);
    if (!is_float && !that.is_float) return integer == that.integer;
    return AsDouble() == that.AsDouble();
  }
  [[nodiscard]] double AsDouble() const {
    return is_float ? floating : static_cast<double>(integer);
  }

  bool is_float = false;
  std::int64_t integer = 0;
  double floating = 0;
};

// The nearest integer of type T (truncating, saturating, NaN → 0) and whether it is exact.
template <typename T>
bool ToInteger(const NumberObject& number, T& out) {
  constexpr auto kMin = std::numeric_limits<T>::min();
  constexpr auto kMax = std::numeric_limits<T>::max();
  if (!number.is_float) {
    // Integers saturate. For example, 3000000000 read as int32 gives 2147483647 and reports
    // inexact. For int64 this branch never triggers.
    if (number.integer < kMin || number.integer > kMax) {
      out = number.integer < kMin ? kMin : kMax;
      return false;
    }
    out = static_cast<T>(number.integer);
    return true;
  }
  const double value = number.floating;
  // The bounds are powers of two, so they convert to double exactly.
  if (std::isnan(value) || value < static_cast<double>(kMin) ||
      value >= -static_cast<double>(kMin)) {
    // The upper test uses -kMin (2^31 or 2^63) because kMax is not exact as a double. For example,
    // 1e10 read as int32 is at least 2^31, so it gives kMax and false. NaN gives 0.
    out = std::isnan(value) ? 0 : (value < 0 ? kMin : kMax);
    return false;
  }
  // The cast truncates toward zero, so 2.5 gives 2 and the round trip reports it inexact, while
  // 2.0 is exact.
  out = static_cast<T>(value);
  return static_cast<double>(out) == value;
}

}  // namespace
}  // namespace cf_standin

using cf_standin::As;
using cf_standin::NumberObject;

CFTypeID CFNumberGetTypeID() { return cf_standin::kNumberTypeID; }

// The allocator is ignored. `value` is copied with memcpy, so it need not be aligned. An SInt32 is
// sign-extended into `integer`. Any type other than the three handled gives NULL, and the new
// object starts with one claim for the caller.
CFNumberRef CFNumberCreate(CFAllocatorRef /*allocator*/, CFNumberType type, const void* value) {
  if (value == nullptr) return nullptr;
  auto* number = new NumberObject();
  switch (type) {
    case kCFNumberSInt32Type: {
      std::int32_t v = 0;
      std::memcpy(&v, value, sizeof v);
      number->integer = v;
      break;
    }
    case kCFNumberSInt64Type:
      std::memcpy(&number->integer, value, sizeof number->integer);
      break;
    case kCFNumberFloat64Type:
      std::memcpy(&number->floating, value, sizeof number->floating);
      number->is_float = true;
      break;
    default:
      delete number;
      return nullptr;
  }
  return cf_standin::ToRef<CFNumberRef>(number);
}

Boolean CFNumberGetValue(CFNumberRef ref, CFNumberType type, void* value) {
  // Faults on a NULL or non-number reference before `value` is checked.
  const NumberObject& number = As<NumberObject>(ref);
  if (value == nullptr) return false;
  switch (type) {
    case kCFNumberSInt32Type: {
      std::int32_t v = 0;
      // The nearest value is written even when the call returns false.
      const bool exact = cf_standin::ToInteger(number, v);
      std::memcpy(value, &v, sizeof v);
      return exact;
    }
    case kCFNumberSInt64Type: {
      std::int64_t v = 0;
      const bool exact = cf_standin::ToInteger(number, v);
      std::memcpy(value, &v, sizeof v);
      return exact;
    }
    case kCFNumberFloat64Type: {
      const double v = number.AsDouble();
      std::memcpy(value, &v, sizeof v);
      // An integer converts exactly only if it survives the round trip. The test v < 2^63 keeps
      // the cast in range, since INT64_MAX rounds up to 2^63. For example, 2^53+1 becomes 2^53,
      // which casts back unequal, so the call returns false.
      if (number.is_float) return true;
      // Beyond 2^53 a double holds only some integers.
      return v < 0x1p63 && static_cast<std::int64_t>(v) == number.integer;
    }
  }
  // An unhandled type writes nothing.
  return false;
}

Boolean CFNumberIsFloatType(CFNumberRef number) { return As<NumberObject>(number).is_float; }
