// Running a helper program with all three standard streams on pipes: what the catalogue needs to
// talk to the font agent, and what the agent's tests and benchmark use to drive it.
#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace font_lib {

struct ChildOutput {
  std::error_code start_error;  // set when the program could not be started; nothing else is
  std::error_code wait_error;   // set when the child could not be watched or waited for
  std::string out;
  std::string err;
  int wait_status = 0;  // as waitpid reports it
  bool timed_out = false;
  bool out_overflowed = false;  // standard output went past its cap; `out` holds only the start

  [[nodiscard]] bool exited_with(int code) const noexcept;
};

// How much of each output stream is kept. Both streams are always read to their end, so a child
// never stalls on a full pipe; bytes past a cap are dropped.
struct OutputCaps {
  std::size_t out = std::numeric_limits<std::size_t>::max();
  std::size_t err = std::numeric_limits<std::size_t>::max();
};

// Starts `argv` (looked up on PATH when argv[0] has no slash) with the caller's environment and
// working folder, writes `input` to its standard input while collecting both outputs, and waits
// for it to exit. The child leads a process group of its own: past `time_limit` the whole group
// is killed (a script's own children too), the child is reaped and `timed_out` is set.
[[nodiscard]] ChildOutput run_child(const std::vector<std::string>& argv, std::string_view input,
                                    std::optional<std::chrono::milliseconds> time_limit,
                                    OutputCaps caps = {});

}  // namespace font_lib
