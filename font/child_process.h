// Running a helper program with all three standard streams on pipes: what the catalogue needs to
// talk to the font agent, and what the agent's tests and benchmark use to drive it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace font_lib {

struct ChildOutput {
  std::error_code start_error;  // set when the program could not be started; nothing else is
  std::string out;
  std::string err;
  int wait_status = 0;  // as waitpid reports it
  bool timed_out = false;

  [[nodiscard]] bool exited_with(int code) const noexcept;
};

// Starts `argv` (looked up on PATH when argv[0] has no slash) with the caller's environment and
// working folder, writes `input` to its standard input and closes it, and collects both outputs
// until it exits. Past `time_limit` the child is killed and `timed_out` is set.
[[nodiscard]] ChildOutput run_child(const std::vector<std::string>& argv, std::string_view input,
                                    std::optional<std::chrono::milliseconds> time_limit);

}  // namespace font_lib
