// run_child: a child that gets its whole input, gives its whole output and exits, within a time
// limit.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

#include "agent_client/agent_lifeline.h"
#include "agent_client/child_process.h"
#include "agent_client/child_spawn.h"
#include "process/process_calls.h"

namespace font_lib {

namespace {

using Clock = std::chrono::steady_clock;

// Becomes readable when the child exits, so the wait for an exit can sleep until exactly then.
// Linux only (5.3 on); elsewhere, or where the call is refused, the wait polls instead.
class ExitNotice {
 public:
  explicit ExitNotice(pid_t pid) : fd_(platform::open_exit_notice(pid)) {}

  // Returns once the child may have exited, `left` has passed, or a signal came in; the caller
  // checks which. Without a notice it sleeps a pause that doubles from 50 µs up to 5 ms, so a
  // quick exit is seen at once and a slow one costs few wake-ups.
  void wait(Clock::duration left) {
    if (fd_.valid()) {
      pollfd watch{fd_.get(), POLLIN, 0};
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      const int result = ::poll(&watch, 1, static_cast<int>(std::clamp<long long>(ms, 0, 1000)));
      if (result >= 0 || errno == EINTR) return;
      // A notice that cannot be polled is given up for the back-off below.
      fd_.reset();
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(pause_, left));
    pause_ = std::min<Clock::duration>(pause_ * 2, std::chrono::milliseconds(5));
  }

 private:
  base::FileDescriptor fd_;
  Clock::duration pause_ = std::chrono::microseconds(50);
};

struct OneShot {
  Pipe in;
  Pipe out;
  Pipe err;
  // Its write end stays with us until the child is reaped (agent_lifeline.h).
  Pipe lifeline;
  pid_t pid = -1;
  std::optional<Clock::time_point> deadline;  // none without a time limit
  ChildOutput result;
};

bool start(OneShot& run, const std::vector<std::string>& argv) {
  if (const std::error_code problem = start_problem(argv, {&run.in, &run.out, &run.err, &run.lifeline})) {
    run.result.start_error = problem;
    return false;
  }
  const ChildDescriptors descriptors{false,
                                     {{run.in.read_end(), STDIN_FILENO},
                                      {run.out.write_end(), STDOUT_FILENO},
                                      {run.err.write_end(), STDERR_FILENO},
                                      {run.lifeline.read_end(), kOneShotLifelineFd}},
                                     kOneShotLifelineFd};
  if (const int spawned = spawn_in_own_group(argv, descriptors, run.pid); spawned != 0) {
    run.result.start_error = std::error_code(spawned, std::generic_category());
    return false;
  }
  return true;
}

// The child's ends are its own now: with ours closed, its exit shows as the end of its output.
void keep_our_ends(OneShot& run, std::string_view input) {
  run.in.close_read();
  run.out.close_write();
  run.err.close_write();
  run.lifeline.close_read();
  ::fcntl(run.in.write_end(), F_SETFL, O_NONBLOCK);
  if (input.empty()) run.in.close_write();
}

// How long poll may wait: -1 without a time limit, nothing once the limit has passed.
std::optional<int> poll_budget(const OneShot& run) {
  if (!run.deadline) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*run.deadline - Clock::now());
  if (left.count() <= 0) return std::nullopt;
  return static_cast<int>(std::min<long long>(left.count() + 1, 1000));
}

void write_input(OneShot& run, std::string_view& input) {
  const ssize_t written = ::write(run.in.write_end(), input.data(), input.size());
  if (written > 0) input.remove_prefix(static_cast<std::size_t>(written));
  if ((written < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) run.in.close_write();
}

// Feeds the input and collects both outputs until both end, the time limit passes or the watch
// fails; in the last two cases the group is killed.
void exchange_streams(OneShot& run, std::string_view input, OutputCaps caps) {
  bool err_overflowed = false;
  const SigpipeBlock no_sigpipe;
  while (run.out.read_end() >= 0 || run.err.read_end() >= 0) {
    std::array<pollfd, 3> fds{{{run.in.write_end(), POLLOUT, 0},
                               {run.out.read_end(), POLLIN, 0},
                               {run.err.read_end(), POLLIN, 0}}};
    const std::optional<int> wait_ms = poll_budget(run);
    if (!wait_ms) {
      run.result.timed_out = true;
      kill_group(run.pid);
      break;
    }
    // poll ignores negative descriptors, which is how finished streams drop out.
    if (::poll(fds.data(), fds.size(), *wait_ms) < 0) {
      if (errno == EINTR) continue;
      run.result.wait_error = last_error();
      kill_group(run.pid);
      break;
    }
    if (fds[0].revents != 0) write_input(run, input);
    if (fds[1].revents != 0 && !read_some(run.out.read_end(), run.result.out, caps.out, run.result.out_overflowed)) {
      run.out.close_read();
    }
    if (fds[2].revents != 0 && !read_some(run.err.read_end(), run.result.err, caps.err, err_overflowed)) {
      run.err.close_read();
    }
  }
  run.in.close_write();
}

// A child may close its outputs and go on running; the time limit holds for the exit too. True
// when nothing is left to reap.
bool wait_within_limit(OneShot& run, ExitNotice& exit_notice) {
  while (run.deadline && !run.result.timed_out && !run.result.wait_error) {
    const pid_t done = ::waitpid(run.pid, &run.result.wait_status, WNOHANG);
    if (done == run.pid) return true;
    if (done < 0 && errno != EINTR) {
      // Someone else reaped it (a host that ignores SIGCHLD): its id may already be reused.
      run.result.wait_error = last_error();
      return true;
    }
    const auto left = *run.deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      run.result.timed_out = true;
      kill_group(run.pid);
      break;
    }
    exit_notice.wait(left);
  }
  return false;
}

void reap(OneShot& run) {
  pid_t reaped = -1;
  while ((reaped = ::waitpid(run.pid, &run.result.wait_status, 0)) < 0 && errno == EINTR) {
  }
  if (reaped < 0 && !run.result.wait_error) run.result.wait_error = last_error();
}

}  // namespace

bool ChildOutput::exited_with(int code) const noexcept {
  return !start_error && !timed_out && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code;
}

ChildOutput run_child(const std::vector<std::string>& argv, std::string_view input,
                      std::optional<std::chrono::milliseconds> time_limit, OutputCaps caps) {
  OneShot run;
  if (!start(run, argv)) return std::move(run.result);
  // Taken at once, while the id surely still names our child.
  ExitNotice exit_notice(run.pid);
  keep_our_ends(run, input);
  if (time_limit) run.deadline = Clock::now() + *time_limit;
  exchange_streams(run, input, caps);
  if (!wait_within_limit(run, exit_notice)) reap(run);
  return std::move(run.result);
}

}  // namespace font_lib
