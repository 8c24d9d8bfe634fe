// What the one-shot runner (run_child) and the resident runner (ResidentChild) share: their pipes,
// the start of a child in a process group of its own with its lifeline, and the reading, waiting
// and killing both do. Only for those two runners.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file_descriptor.h"

namespace font_lib {

// Both ends of a pipe, closed on exec so that no other program we start holds them.
class Pipe {
 public:
  Pipe();
  [[nodiscard]] bool ok() const noexcept { return read_.valid(); }
  [[nodiscard]] int read_end() const noexcept { return read_.get(); }
  [[nodiscard]] int write_end() const noexcept { return write_.get(); }
  void close_read() noexcept { read_.reset(); }
  void close_write() noexcept { write_.reset(); }
  // The end we keep past the pipe's life.
  [[nodiscard]] base::FileDescriptor take_read() noexcept { return std::move(read_); }
  [[nodiscard]] base::FileDescriptor take_write() noexcept { return std::move(write_); }

 private:
  base::FileDescriptor read_;
  base::FileDescriptor write_;
};

// A child that exits before reading all its input must not kill us with SIGPIPE. The signal is
// blocked on this thread only (the host may rely on its own disposition) and a pending one raised
// by our write is taken back before unblocking.
class SigpipeBlock {
 public:
  SigpipeBlock();
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;
  ~SigpipeBlock();

 private:
  sigset_t set_{};
  sigset_t previous_{};
  bool already_pending_ = false;
};

// Why a child cannot be started before trying: no program, or a pipe that could not be made.
[[nodiscard]] std::error_code start_problem(const std::vector<std::string>& argv,
                                            std::initializer_list<const Pipe*> pipes);

// The child's descriptors: standard input from /dev/null when `null_input`, then each of our ends
// at the child's number, in order; the lifeline's number is the highest.
struct ChildDescriptors {
  bool null_input = false;
  std::vector<std::pair<int, int>> ends;  // our descriptor, the child's number
  int lifeline_fd = -1;                   // the child's number of its lifeline
};

// Starts `argv` (looked up on PATH, with our environment and the lifeline's number named) with
// `descriptors`; 0 or the error number. The child gets descriptors 0 to the lifeline's and no other
// of ours. A group of its own lets a time-out take down what the child started too (a shell's own
// children would otherwise hold the pipes open and outlive us). The signal state is reset so that
// a host which blocks signals or ignores SIGPIPE does not pass that on to the helper.
[[nodiscard]] int spawn_in_own_group(const std::vector<std::string>& argv, const ChildDescriptors& descriptors,
                                     pid_t& pid);

// Appends what one read gives, keeping at most `cap` bytes in all; false once the stream has ended
// or failed.
[[nodiscard]] bool read_some(int fd, std::string& into, std::size_t cap, bool& overflowed);

// The child leads its own group, so this reaches whatever it started as well.
void kill_group(pid_t pid) noexcept;

[[nodiscard]] std::error_code last_error();

// Milliseconds left until `deadline`, for poll: at least 0, at most a second at a time.
[[nodiscard]] int poll_wait(std::chrono::steady_clock::time_point deadline);

}  // namespace font_lib
