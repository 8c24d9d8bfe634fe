/*
 * Implements what the one-shot and resident runners share. Pipes are made with both ends closed on
 * exec. A child is started with posix_spawnp: each of our ends is duplicated onto the child's
 * number, and only descriptors up to the lifeline's pass. The child gets an environment naming its
 * lifeline, an empty signal mask and default SIGPIPE, in a group led by itself. The runners then
 * read with a cap, kill the group and bound each poll.
 */
#include "agent_client/child_spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#include "agent_client/agent_lifeline.h"
#include "process/process_calls.h"

namespace font_lib {

namespace {

// Our environment, with the lifeline's descriptor named (agent_lifeline.h) in place of any value
// the variable had.
class ChildEnvironment {
 public:
  // The name is matched with its '=' so that a variable whose name only begins with the lifeline's
  // is kept. The pointers lead into our environment and entry_, so this object must outlive the
  // spawn call.
  explicit ChildEnvironment(int lifeline_fd)
      : entry_(std::string(kAgentLifelineVariable) + '=' + std::to_string(lifeline_fd)) {
    const std::string_view name =
        std::string_view(entry_).substr(0, kAgentLifelineVariable.size() + 1);
    // An environment pointer that is null yields an environment holding only the lifeline entry.
    for (char** variable = platform::process_environment(); variable != nullptr && *variable != nullptr;
         ++variable) {
      if (!std::string_view(*variable).starts_with(name)) pointers_.push_back(*variable);
    }
    pointers_.push_back(entry_.data());
    pointers_.push_back(nullptr);
  }
  [[nodiscard]] char** get() noexcept { return pointers_.data(); }

 private:
  std::string entry_;
  std::vector<char*> pointers_;
};

// Owns the file actions so that every exit path destroys them.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  [[nodiscard]] posix_spawn_file_actions_t* get() noexcept { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

}  // namespace

Pipe::Pipe() {
  std::array<int, 2> fds{-1, -1};
  if (!platform::open_cloexec_pipe(fds.data())) return;
  read_.reset(fds[0]);
  write_.reset(fds[1]);
}

SigpipeBlock::SigpipeBlock() {
  sigemptyset(&set_);
  sigaddset(&set_, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE already pending before the block is not ours to take back.
  already_pending_ = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &set_, &previous_);
}

SigpipeBlock::~SigpipeBlock() {
  // The pending signal must be discarded before the old mask returns, or unblocking would deliver
  // it.
  if (!already_pending_) platform::discard_pending_signal(SIGPIPE);
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

std::error_code start_problem(const std::vector<std::string>& argv, std::initializer_list<const Pipe*> pipes) {
  // An empty argv is reported before any pipe is looked at.
  if (argv.empty()) return std::make_error_code(std::errc::invalid_argument);
  for (const Pipe* pipe : pipes) {
    if (!pipe->ok()) return std::make_error_code(std::errc::too_many_files_open);
  }
  return {};
}

int spawn_in_own_group(const std::vector<std::string>& argv, const ChildDescriptors& descriptors, pid_t& pid) {
  FileActions actions;
  if (descriptors.null_input) {
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  // Applied in the order given, so a child's number may be taken by a later end.
  for (const auto& [ours, theirs] : descriptors.ends) posix_spawn_file_actions_adddup2(actions.get(), ours, theirs);
  short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  // The limit is one past the lifeline, so the child keeps 0 to the lifeline's number. On failure
  // this returns before the attributes exist, so nothing is left to destroy.
  if (const int error = platform::pass_only_first_descriptors(actions.get(), &flags, descriptors.lifeline_fd + 1)) {
    return error;
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  // Group 0 makes the child's own id its group id.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, flags);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ChildEnvironment environment(descriptors.lifeline_fd);
  const int spawned = posix_spawnp(&pid, args[0], actions.get(), &attributes, args.data(), environment.get());
  posix_spawnattr_destroy(&attributes);
  return spawned;
}

bool read_some(int fd, std::string& into, std::size_t cap, bool& overflowed) {
  char buffer[1 << 16];
  const ssize_t count = ::read(fd, buffer, sizeof buffer);
  if (count > 0) {
    const auto size = static_cast<std::size_t>(count);
    // The min keeps room at zero rather than wrapping when `into` already holds `cap` bytes. With
    // cap 10, 8 kept and 5 read, 2 are appended and overflowed is set. With cap 0, the stream is
    // drained and nothing is kept.
    const std::size_t room = cap - std::min(cap, into.size());
    into.append(buffer, std::min(room, size));
    if (size > room) overflowed = true;
    return true;
  }
  // A read of 0 or a real error ends the stream; EINTR and EAGAIN leave it open for the next poll.
  return count < 0 && (errno == EINTR || errno == EAGAIN);
}

void kill_group(pid_t pid) noexcept {
  // When the group cannot be signalled, the child alone is killed.
  if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
}

std::error_code last_error() { return {errno, std::generic_category()}; }

int poll_wait(std::chrono::steady_clock::time_point deadline) {
  // Rounding up keeps a sub-millisecond remainder from becoming a zero-timeout poll that spins
  // until the deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 1000));
}

}  // namespace font_lib
