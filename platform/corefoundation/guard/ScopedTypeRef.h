// A scope guard for handles that are not CoreFoundation references (those have AutoCFRelease):
// one template, with a traits type per kind of handle that says what "no object" is and how one
// is released.
//
// Ownership follows the platform's rule, as for AutoCFRelease: wrap what a Create or Copy call
// (or an iterator's Next) hands over on the line that receives it. The guard releases a held
// object when it goes out of scope; `release()` gives the object up without releasing it,
// `reset()` releases early. The guard is move-only.
//
// A traits type provides:
//   static T InvalidValue();      the value that holds no object (never released)
//   static void Release(T object);
#pragma once

#include <utility>

template <typename T, typename Traits>
class ScopedTypeRef {
 public:
  ScopedTypeRef() = default;
  explicit ScopedTypeRef(T object) : object_(object) {}
  ScopedTypeRef(ScopedTypeRef&& other) noexcept : object_(other.release()) {}
  ScopedTypeRef& operator=(ScopedTypeRef&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ScopedTypeRef(const ScopedTypeRef&) = delete;
  ScopedTypeRef& operator=(const ScopedTypeRef&) = delete;
  ~ScopedTypeRef() { reset(); }

  [[nodiscard]] T get() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != Traits::InvalidValue(); }

  // The held object, now the caller's to release.
  [[nodiscard]] T release() noexcept { return std::exchange(object_, Traits::InvalidValue()); }

  void reset(T object = Traits::InvalidValue()) noexcept {
    const T old = std::exchange(object_, object);
    if (old != Traits::InvalidValue()) Traits::Release(old);
  }

 private:
  T object_ = Traits::InvalidValue();
};
