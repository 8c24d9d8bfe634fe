// Faults of the GPU and memory figures.
//
// An InternalFailure is an unexpected condition — a value that has to be there is missing, an
// index is out of range, the platform's data breaks the computation's assumptions — not an error
// value. Nothing in mac_gpu catches it: it aborts the measurement in progress and travels up to
// the Node module's boundary, which catches it on the worker thread (as std::logic_error, or as
// this type to read where()) and rejects the promise with what() as the failure's text.
#pragma once

#include <stdexcept>
#include <string>

#include "base/source_location.h"

namespace mac_gpu {

class InternalFailure : public std::logic_error {
 public:
  explicit InternalFailure(const std::string& text,
                           base::SourceLocation where = base::SourceLocation::current())
      : std::logic_error(text), where_(where) {}

  // Where in our code the fault was noticed.
  [[nodiscard]] const base::SourceLocation& where() const noexcept { return where_; }

 private:
  base::SourceLocation where_;
};

[[noreturn]] void fail(const std::string& text,
                       base::SourceLocation where = base::SourceLocation::current());

}  // namespace mac_gpu
