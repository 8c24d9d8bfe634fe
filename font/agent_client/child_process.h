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

#include "base/file_descriptor.h"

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
// is killed (a script's own children too), the child is reaped and `timed_out` is set. The child
// holds its standard streams and, on descriptor 3, a lifeline that ends with our process
// (agent_lifeline.h); no other descriptor of ours.
[[nodiscard]] ChildOutput run_child(const std::vector<std::string>& argv, std::string_view input,
                                    std::optional<std::chrono::milliseconds> time_limit,
                                    OutputCaps caps = {});

// A helper kept running across exchanges, for work where starting a process would cost more than
// the work itself. Requests go to the helper's descriptor 3, its lifeline is descriptor 4; its
// standard input is /dev/null, so a program that does not know the exchange sees an empty input
// and ends. Like run_child's, the helper leads a process group of its own, and each exchange has a
// time limit past which the group is killed, writing the request included. Our ends of the pipes
// are closed on exec, so no other program we start holds them, and the helper sees its requests
// and its lifeline end when we exit, however we exit. Not thread-safe: one exchange at a time.
class ResidentChild {
 public:
  // How much of a reply has arrived: nothing while its size is not known yet, else the size of
  // the whole reply. Sets `malformed` for bytes that are no reply.
  using ReplySize = std::optional<std::size_t> (*)(std::string_view received, bool& malformed);

  struct Exchange {
    std::string reply;            // the whole reply, when complete
    bool complete = false;
    bool timed_out = false;       // the helper was killed at the time limit
    bool died = false;            // the helper ended before its reply was whole
    bool malformed = false;       // it wrote something else, or a reply past the cap; it was killed
    std::error_code error;        // the helper could not be written to or watched; it was killed
    int wait_status = 0;          // for a helper that died, as waitpid reports it
    std::string err;              // for a helper that died: the end of its standard error
  };

  ResidentChild() = default;
  ResidentChild(const ResidentChild&) = delete;
  ResidentChild& operator=(const ResidentChild&) = delete;
  ~ResidentChild();

  // Starts `argv` and waits up to `time_limit` for `greeting` on its standard output. Otherwise
  // the helper is stopped and `refused` (for a program that answers something else or ends) or
  // the error is set.
  struct Start {
    std::error_code error;
    bool refused = false;
    bool timed_out = false;
  };
  [[nodiscard]] Start start(const std::vector<std::string>& argv, std::string_view greeting,
                            std::chrono::milliseconds time_limit);

  // Whether a helper is running; one that has ended meanwhile is reaped.
  [[nodiscard]] bool running();
  [[nodiscard]] int pid() const noexcept { return pid_; }

  // Sends `request` and reads the reply, at most `cap` bytes of it.
  [[nodiscard]] Exchange exchange(std::string_view request, std::chrono::milliseconds time_limit,
                                  ReplySize reply_size, std::size_t cap);

  // Kills and reaps the helper, if any.
  void stop() noexcept;

 private:
  using TimePoint = std::chrono::steady_clock::time_point;

  void close_pipes() noexcept;
  // Starts the helper with its pipes; our ends are kept.
  [[nodiscard]] std::error_code spawn(const std::vector<std::string>& argv);
  // Stops a helper that does not say `greeting` first.
  void await_greeting(std::string_view greeting, TimePoint deadline, Start& result);
  void drop_stale_errors();
  // False when the request could not be written whole; `result` says why.
  [[nodiscard]] bool send(std::string_view request, TimePoint deadline, Exchange& result);
  void receive(TimePoint deadline, ReplySize reply_size, std::size_t cap, Exchange& result);
  [[nodiscard]] bool reply_settled(std::optional<std::size_t>& expected, ReplySize reply_size, std::size_t cap,
                                   Exchange& result);
  // The helper has ended (or is made to): reaps it, keeping its status and what is left of its
  // standard error.
  void reap(Exchange& exchange, TimePoint deadline);

  int pid_ = -1;
  base::FileDescriptor requests_;
  base::FileDescriptor replies_;
  base::FileDescriptor errors_;
  base::FileDescriptor lifeline_;  // the write end the helper's lifeline hangs on (agent_lifeline.h)
};

}  // namespace font_lib
