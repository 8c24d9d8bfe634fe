// Internal failures: conditions the module treats as faults (a broken assumption, a Node-API
// status that can only mean a bug), not as error values. They travel as a C++ exception of their
// own type up to the JavaScript boundary, which is the only place that catches them; they never
// reach the host.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "base/source_location.h"

namespace desktop_native {

class InternalFailure final : public std::exception {
 public:
  InternalFailure(std::optional<std::string> text, base::SourceLocation where) noexcept;

  // Absent for the rare failure raised without a text.
  [[nodiscard]] const std::optional<std::string>& text() const noexcept { return text_; }
  [[nodiscard]] const base::SourceLocation& where() const noexcept { return where_; }
  [[nodiscard]] const char* what() const noexcept override;

 private:
  std::optional<std::string> text_;
  base::SourceLocation where_;
};

// Writes the diagnostic (thread, source location, text) to standard error and gives the failure.
[[nodiscard]] InternalFailure make_internal_failure(std::optional<std::string> text,
                                                    base::SourceLocation where) noexcept;

// Writes the diagnostic, then throws.
[[noreturn]] void raise_internal_failure(std::string text,
                                         base::SourceLocation where = base::SourceLocation::current());

// For a catch-all handler at a boundary, and only there: the exception being handled as an
// internal failure. One of ours is given as it is; anything else from below (std::bad_alloc, a
// std::bad_variant_access) becomes one with its what() text, its diagnostic naming the handler.
[[nodiscard]] InternalFailure capture_internal_failure(
    base::SourceLocation where = base::SourceLocation::current()) noexcept;

// An assertion that stays on in release builds: the module must not go on past a broken invariant.
inline void check_invariant(bool holds, const char* text,
                            base::SourceLocation where = base::SourceLocation::current()) {
  if (!holds) raise_internal_failure(text, where);
}

}  // namespace desktop_native
