// Linux stand-in for CoreFoundation: the object model behind the opaque references. Shared with
// the CoreText stand-in, which adds its own object kinds.
//
// A reference of any CF type is the address of an Object; the public opaque types only give the
// references distinct C++ types. Converting back goes through `As<T>`, which checks the type ID.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <atomic>

namespace cf_standin {

inline constexpr CFTypeID kStringTypeID = 1;
inline constexpr CFTypeID kNumberTypeID = 2;
inline constexpr CFTypeID kArrayTypeID = 3;
inline constexpr CFTypeID kDictionaryTypeID = 4;
inline constexpr CFTypeID kURLTypeID = 5;
inline constexpr CFTypeID kFontDescriptorTypeID = 6;
inline constexpr CFTypeID kFontTypeID = 7;
inline constexpr CFTypeID kDataTypeID = 8;
inline constexpr CFTypeID kIOReportSubscriptionTypeID = 9;

struct Object {
  explicit Object(CFTypeID id) : type_id(id) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;
  // Called only with an object of the same type ID.
  [[nodiscard]] virtual bool Equals(const Object& other) const { return this == &other; }

  const CFTypeID type_id;
  mutable std::atomic<CFIndex> retain_count{1};
  bool immortal = false;
};

// Aborts with a message; the real framework crashes on the same misuse.
[[noreturn]] void Fault(const char* what);

inline const Object* FromRef(CFTypeRef ref) { return static_cast<const Object*>(ref); }

template <typename Ref>
Ref ToRef(const Object* object) {
  return static_cast<Ref>(static_cast<const void*>(object));
}

// The object behind `ref` as a T, or a fault when `ref` is null or of another type.
template <typename T>
const T& As(CFTypeRef ref) {
  if (ref == nullptr) Fault("NULL reference");
  const Object* object = FromRef(ref);
  if (object->type_id != T::kTypeID) Fault("reference of the wrong type");
  return static_cast<const T&>(*object);
}

}  // namespace cf_standin
