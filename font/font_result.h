// The value of a catalogue operation, or the FontError that stopped it.
#pragma once

#include <utility>
#include <variant>

#include "font_error.h"

namespace font_lib {

template <class T>
class [[nodiscard]] FontResult {
 public:
  FontResult(T value) : storage_(std::in_place_index<0>, std::move(value)) {}         // NOLINT: implicit on purpose
  FontResult(FontError error) : storage_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  [[nodiscard]] bool has_value() const noexcept { return storage_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  [[nodiscard]] T& value() & { return std::get<0>(storage_); }
  [[nodiscard]] const T& value() const& { return std::get<0>(storage_); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(storage_)); }
  [[nodiscard]] const FontError& error() const& { return std::get<1>(storage_); }

 private:
  std::variant<T, FontError> storage_;
};

}  // namespace font_lib
