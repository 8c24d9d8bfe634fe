#include "agent_client/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <string>
#include <thread>

#include "agent_client/agent_lifeline.h"
#include "process/process_calls.h"

namespace font_lib {

namespace {

class Pipe {
 public:
  Pipe() {
    if (!platform::open_cloexec_pipe(fds_.data())) fds_ = {-1, -1};
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_read();
    close_write();
  }
  [[nodiscard]] bool ok() const noexcept { return fds_[0] >= 0; }
  [[nodiscard]] int read_end() const noexcept { return fds_[0]; }
  [[nodiscard]] int write_end() const noexcept { return fds_[1]; }
  void close_read() noexcept { close_fd(fds_[0]); }
  void close_write() noexcept { close_fd(fds_[1]); }

 private:
  static void close_fd(int& fd) noexcept {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  std::array<int, 2> fds_{};
};

// A child that exits before reading all its input must not kill us with SIGPIPE. The signal is
// blocked on this thread only (the host may rely on its own disposition) and a pending one raised
// by our write is taken back before unblocking.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    already_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;
  ~SigpipeBlock() {
    if (!already_pending_) platform::discard_pending_signal(SIGPIPE);
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  sigset_t set_{};
  sigset_t previous_{};
  bool already_pending_ = false;
};

// Appends what one read gives, keeping at most `cap` bytes in all; false once the stream has ended
// or failed.
bool read_some(int fd, std::string& into, std::size_t cap, bool& overflowed) {
  char buffer[1 << 16];
  const ssize_t count = ::read(fd, buffer, sizeof buffer);
  if (count > 0) {
    const auto size = static_cast<std::size_t>(count);
    const std::size_t room = cap - std::min(cap, into.size());
    into.append(buffer, std::min(room, size));
    if (size > room) overflowed = true;
    return true;
  }
  return count < 0 && (errno == EINTR || errno == EAGAIN);
}

// The child leads its own group (see run_child), so this reaches whatever it started as well.
void kill_group(pid_t pid) noexcept {
  if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
}

// Our environment, with the lifeline's descriptor named (agent_lifeline.h) in place of any value
// the variable had.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(int lifeline_fd)
      : entry_(std::string(AGENT_LIFELINE_VARIABLE) + '=' + std::to_string(lifeline_fd)) {
    const std::string_view name = std::string_view(entry_).substr(0, AGENT_LIFELINE_VARIABLE.size() + 1);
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

// Starts `argv` (looked up on PATH, with our environment and the lifeline on `lifeline_fd`) with
// `actions` applied; 0 or the error number. The child gets descriptors 0 to `lifeline_fd` and no
// other of ours. A group of its own lets a time-out take down what the child started too (a
// shell's own children would otherwise hold the pipes open and outlive us). The signal state is
// reset so that a host which blocks signals or ignores SIGPIPE does not pass that on to the helper.
int spawn_in_own_group(const std::vector<std::string>& argv, posix_spawn_file_actions_t& actions,
                       int lifeline_fd, pid_t& pid) {
  short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (const int error = platform::pass_only_first_descriptors(&actions, &flags, lifeline_fd + 1)) return error;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, flags);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ChildEnvironment environment(lifeline_fd);
  const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environment.get());
  posix_spawnattr_destroy(&attributes);
  return spawned;
}

std::error_code last_error() { return {errno, std::generic_category()}; }

// Becomes readable when the child exits, so the wait for an exit can sleep until exactly then.
// Linux only (5.3 on); elsewhere, or where the call is refused, the wait polls instead.
class ExitNotice {
 public:
  explicit ExitNotice(pid_t pid) : fd_(platform::open_exit_notice(pid)) {}
  ExitNotice(const ExitNotice&) = delete;
  ExitNotice& operator=(const ExitNotice&) = delete;
  ~ExitNotice() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Returns once the child may have exited, `left` has passed, or a signal came in; the caller
  // checks which. Without a notice it sleeps a pause that doubles from 50 µs up to 5 ms, so a
  // quick exit is seen at once and a slow one costs few wake-ups.
  void wait(std::chrono::steady_clock::duration left) {
    if (fd_ >= 0) {
      pollfd watch{fd_, POLLIN, 0};
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      const int result = ::poll(&watch, 1, static_cast<int>(std::clamp<long long>(ms, 0, 1000)));
      if (result >= 0 || errno == EINTR) return;
      // A notice that cannot be polled is given up for the back-off below.
      ::close(fd_);
      fd_ = -1;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause_, left));
    pause_ = std::min<std::chrono::steady_clock::duration>(pause_ * 2, std::chrono::milliseconds(5));
  }

 private:
  int fd_ = -1;
  std::chrono::steady_clock::duration pause_ = std::chrono::microseconds(50);
};

}  // namespace

bool ChildOutput::exited_with(int code) const noexcept {
  return !start_error && !timed_out && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code;
}

ChildOutput run_child(const std::vector<std::string>& argv, std::string_view input,
                      std::optional<std::chrono::milliseconds> time_limit, OutputCaps caps) {
  ChildOutput result;
  Pipe in;
  Pipe out;
  Pipe err;
  // Its write end stays with us until the child is reaped (agent_lifeline.h).
  Pipe lifeline;
  if (argv.empty() || !in.ok() || !out.ok() || !err.ok() || !lifeline.ok()) {
    result.start_error = std::make_error_code(argv.empty() ? std::errc::invalid_argument
                                                           : std::errc::too_many_files_open);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read_end(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write_end(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write_end(), STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, lifeline.read_end(), ONE_SHOT_LIFELINE_FD);
  pid_t pid = -1;
  const int spawned = spawn_in_own_group(argv, actions, ONE_SHOT_LIFELINE_FD, pid);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.start_error = std::error_code(spawned, std::generic_category());
    return result;
  }
  // Taken at once, while the id surely still names our child.
  ExitNotice exit_notice(pid);
  in.close_read();
  out.close_write();
  err.close_write();
  lifeline.close_read();
  ::fcntl(in.write_end(), F_SETFL, O_NONBLOCK);
  if (input.empty()) in.close_write();

  const auto deadline = time_limit ? std::chrono::steady_clock::now() + *time_limit
                                   : std::chrono::steady_clock::time_point::max();
  bool err_overflowed = false;
  {
    SigpipeBlock no_sigpipe;
    while (out.read_end() >= 0 || err.read_end() >= 0) {
      std::array<pollfd, 3> fds{{{in.write_end(), POLLOUT, 0},
                                 {out.read_end(), POLLIN, 0},
                                 {err.read_end(), POLLIN, 0}}};
      int wait_ms = -1;
      if (time_limit) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
          result.timed_out = true;
          kill_group(pid);
          break;
        }
        wait_ms = static_cast<int>(std::min<long long>(left.count() + 1, 1000));
      }
      // poll ignores negative descriptors, which is how finished streams drop out.
      if (::poll(fds.data(), fds.size(), wait_ms) < 0) {
        if (errno == EINTR) continue;
        result.wait_error = last_error();
        kill_group(pid);
        break;
      }
      if (fds[0].revents != 0) {
        const ssize_t written = ::write(in.write_end(), input.data(), input.size());
        if (written > 0) input.remove_prefix(static_cast<std::size_t>(written));
        if ((written < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) in.close_write();
      }
      if (fds[1].revents != 0 && !read_some(out.read_end(), result.out, caps.out,
                                            result.out_overflowed)) {
        out.close_read();
      }
      if (fds[2].revents != 0 && !read_some(err.read_end(), result.err, caps.err,
                                            err_overflowed)) {
        err.close_read();
      }
    }
    in.close_write();
  }
  // A child may close its outputs and go on running; the time limit holds for the exit too.
  while (time_limit && !result.timed_out && !result.wait_error) {
    const pid_t done = ::waitpid(pid, &result.wait_status, WNOHANG);
    if (done == pid) return result;
    if (done < 0 && errno != EINTR) {
      // Someone else reaped it (a host that ignores SIGCHLD): its id may already be reused.
      result.wait_error = last_error();
      return result;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      result.timed_out = true;
      kill_group(pid);
      break;
    }
    exit_notice.wait(left);
  }
  pid_t reaped = -1;
  while ((reaped = ::waitpid(pid, &result.wait_status, 0)) < 0 && errno == EINTR) {
  }
  if (reaped < 0 && !result.wait_error) result.wait_error = last_error();
  return result;
}

}  // namespace font_lib

namespace font_lib {

namespace {

// Milliseconds left until `deadline`, for poll: at least 0, at most a second at a time.
int poll_wait(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 1000));
}

void close_fd(int& fd) noexcept {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ResidentChild::~ResidentChild() { stop(); }

void ResidentChild::close_pipes() noexcept {
  close_fd(requests_);
  close_fd(replies_);
  close_fd(errors_);
  close_fd(lifeline_);
}

void ResidentChild::stop() noexcept {
  if (pid_ >= 0) {
    kill_group(pid_);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  close_pipes();
}

bool ResidentChild::running() {
  if (pid_ < 0) return false;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  // Ended, or reaped by someone else (a host that ignores SIGCHLD): either way it is gone, and
  // its id may already be reused, so it is not signalled.
  pid_ = -1;
  close_pipes();
  return false;
}

ResidentChild::Start ResidentChild::start(const std::vector<std::string>& argv, std::string_view greeting,
                                          std::chrono::milliseconds time_limit) {
  stop();
  Start result;
  Pipe requests;
  Pipe replies;
  Pipe errors;
  Pipe lifeline;
  if (argv.empty() || !requests.ok() || !replies.ok() || !errors.ok() || !lifeline.ok()) {
    result.error = std::make_error_code(argv.empty() ? std::errc::invalid_argument : std::errc::too_many_files_open);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, replies.write_end(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.write_end(), STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, requests.read_end(), 3);
  posix_spawn_file_actions_adddup2(&actions, lifeline.read_end(), RESIDENT_LIFELINE_FD);
  pid_t pid = -1;
  const int spawned = spawn_in_own_group(argv, actions, RESIDENT_LIFELINE_FD, pid);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.error = std::error_code(spawned, std::generic_category());
    return result;
  }
  pid_ = pid;
  // The helper's ends are its own now: with ours closed, its exit shows as the end of its output.
  requests.close_read();
  replies.close_write();
  errors.close_write();
  lifeline.close_read();
  // Ours are taken out of the Pipe objects so that they stay open.
  requests_ = ::fcntl(requests.write_end(), F_DUPFD_CLOEXEC, 0);
  replies_ = ::fcntl(replies.read_end(), F_DUPFD_CLOEXEC, 0);
  errors_ = ::fcntl(errors.read_end(), F_DUPFD_CLOEXEC, 0);
  lifeline_ = ::fcntl(lifeline.write_end(), F_DUPFD_CLOEXEC, 0);
  if (requests_ < 0 || replies_ < 0 || errors_ < 0 || lifeline_ < 0) {
    result.error = last_error();
    stop();
    return result;
  }
  ::fcntl(errors_, F_SETFL, O_NONBLOCK);
  // A request is written against the exchange's deadline, never blocking on a helper that has
  // stopped reading.
  ::fcntl(requests_, F_SETFL, O_NONBLOCK);

  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  std::string received;
  while (received.size() < greeting.size()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      break;
    }
    pollfd watch{replies_, POLLIN, 0};
    const int polled = ::poll(&watch, 1, poll_wait(deadline));
    if (polled < 0 && errno != EINTR) {
      result.error = last_error();
      break;
    }
    if (polled <= 0) continue;
    char buffer[256];
    const ssize_t count = ::read(replies_, buffer, std::min(sizeof buffer, greeting.size() - received.size()));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    received.append(buffer, static_cast<std::size_t>(count));
    if (!greeting.starts_with(received)) break;
  }
  if (received != greeting) {
    result.refused = !result.timed_out && !result.error;
    stop();
  }
  return result;
}

void ResidentChild::reap(Exchange& exchange, std::chrono::steady_clock::time_point deadline) {
  // Its standard error, up to our time limit: whatever a crash had to say.
  ::fcntl(errors_, F_SETFL, 0);
  bool overflowed = false;
  while (errors_ >= 0) {
    pollfd watch{errors_, POLLIN, 0};
    if (std::chrono::steady_clock::now() >= deadline) break;
    const int polled = ::poll(&watch, 1, poll_wait(deadline));
    if (polled < 0 && errno != EINTR) break;
    if (polled > 0 && !read_some(errors_, exchange.err, std::size_t{1} << 20, overflowed)) break;
  }
  for (;;) {
    const pid_t done = ::waitpid(pid_, &exchange.wait_status, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  pid_ = -1;
  close_pipes();
}

ResidentChild::Exchange ResidentChild::exchange(std::string_view request, std::chrono::milliseconds time_limit,
                                                ReplySize reply_size, std::size_t cap) {
  Exchange result;
  if (pid_ < 0) {
    result.error = std::make_error_code(std::errc::no_such_process);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  // Whatever it wrote to standard error since the last exchange belongs to no request.
  {
    std::string stale;
    bool ignored = false;
    for (;;) {
      errno = 0;
      if (!read_some(errors_, stale, 0, ignored) || errno == EAGAIN) break;
    }
  }
  {
    SigpipeBlock no_sigpipe;
    while (!request.empty()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        // Stopped, or busy elsewhere: not taking its requests is as good as not answering them.
        result.timed_out = true;
        stop();
        return result;
      }
      pollfd watch{requests_, POLLOUT, 0};
      const int polled = ::poll(&watch, 1, poll_wait(deadline));
      if (polled < 0 && errno != EINTR) {
        result.error = last_error();
        stop();
        return result;
      }
      if (polled <= 0) continue;
      const ssize_t written = ::write(requests_, request.data(), request.size());
      if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (written < 0) {
        // Gone before it could take the request (a pipe closed by its death): it died.
        if (errno == EPIPE) {
          result.died = true;
          reap(result, deadline);
          return result;
        }
        result.error = last_error();
        stop();
        return result;
      }
      request.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  std::optional<std::size_t> expected;
  for (;;) {
    if (!expected) {
      expected = reply_size(result.reply, result.malformed);
      if (result.malformed || (expected && *expected > cap)) {
        result.malformed = true;
        stop();
        return result;
      }
    }
    if (expected && result.reply.size() >= *expected) {
      if (result.reply.size() > *expected) {
        // More than one reply for one request: not the exchange it claims to speak.
        result.malformed = true;
        stop();
        return result;
      }
      result.complete = true;
      return result;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      stop();
      return result;
    }
    pollfd watch{replies_, POLLIN, 0};
    const int polled = ::poll(&watch, 1, poll_wait(deadline));
    if (polled < 0 && errno != EINTR) {
      result.error = last_error();
      stop();
      return result;
    }
    if (polled <= 0) continue;
    bool overflowed = false;
    if (!read_some(replies_, result.reply, cap + 1, overflowed) || overflowed) {
      if (overflowed) {
        result.malformed = true;
        stop();
        return result;
      }
      result.died = true;
      reap(result, deadline);
      return result;
    }
  }
}

}  // namespace font_lib
