// An environment variable set for one scope; what it was before (or its absence) comes back at the
// end, so that a test leaves no trace in the next one's environment.
#pragma once

#include <optional>
#include <string>

namespace font_lib::testing {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace font_lib::testing
