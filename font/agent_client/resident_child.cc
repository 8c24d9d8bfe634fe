// ResidentChild: a helper kept running across exchanges, each with its own time limit.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "agent_client/agent_lifeline.h"
#include "agent_client/child_process.h"
#include "agent_client/child_spawn.h"

namespace font_lib {

namespace {

using Clock = std::chrono::steady_clock;

// The descriptor on which the helper reads its requests.
constexpr int kRequestsFd = 3;

}  // namespace

ResidentChild::~ResidentChild() { stop(); }

void ResidentChild::close_pipes() noexcept {
  requests_.reset();
  replies_.reset();
  errors_.reset();
  lifeline_.reset();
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

std::error_code ResidentChild::spawn(const std::vector<std::string>& argv) {
  Pipe requests;
  Pipe replies;
  Pipe errors;
  Pipe lifeline;
  if (const std::error_code problem = start_problem(argv, {&requests, &replies, &errors, &lifeline})) return problem;
  const ChildDescriptors descriptors{true,
                                     {{replies.write_end(), STDOUT_FILENO},
                                      {errors.write_end(), STDERR_FILENO},
                                      {requests.read_end(), kRequestsFd},
                                      {lifeline.read_end(), kResidentLifelineFd}},
                                     kResidentLifelineFd};
  pid_t pid = -1;
  if (const int spawned = spawn_in_own_group(argv, descriptors, pid); spawned != 0) {
    return {spawned, std::generic_category()};
  }
  pid_ = pid;
  // The helper's ends are its own now: closed here as the pipes end, so that its exit shows as the
  // end of its output. Ours outlive the pipes, still closed on exec.
  requests_ = requests.take_write();
  replies_ = replies.take_read();
  errors_ = errors.take_read();
  lifeline_ = lifeline.take_write();
  ::fcntl(errors_.get(), F_SETFL, O_NONBLOCK);
  // A request is written against the exchange's deadline, never blocking on a helper that has
  // stopped reading.
  ::fcntl(requests_.get(), F_SETFL, O_NONBLOCK);
  return {};
}

void ResidentChild::await_greeting(std::string_view greeting, Clock::time_point deadline, Start& result) {
  std::string received;
  while (received.size() < greeting.size()) {
    if (Clock::now() >= deadline) {
      result.timed_out = true;
      break;
    }
    pollfd watch{replies_.get(), POLLIN, 0};
    const int polled = ::poll(&watch, 1, poll_wait(deadline));
    if (polled < 0 && errno != EINTR) {
      result.error = last_error();
      break;
    }
    if (polled <= 0) continue;
    char buffer[256];
    const ssize_t count = ::read(replies_.get(), buffer, std::min(sizeof buffer, greeting.size() - received.size()));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    received.append(buffer, static_cast<std::size_t>(count));
    if (!greeting.starts_with(received)) break;
  }
  if (received != greeting) {
    result.refused = !result.timed_out && !result.error;
    stop();
  }
}

ResidentChild::Start ResidentChild::start(const std::vector<std::string>& argv, std::string_view greeting,
                                          std::chrono::milliseconds time_limit) {
  stop();
  Start result;
  result.error = spawn(argv);
  if (result.error) return result;
  await_greeting(greeting, Clock::now() + time_limit, result);
  return result;
}

void ResidentChild::reap(Exchange& exchange, Clock::time_point deadline) {
  // Its standard error, up to our time limit: whatever a crash had to say.
  ::fcntl(errors_.get(), F_SETFL, 0);
  bool overflowed = false;
  while (errors_.valid()) {
    pollfd watch{errors_.get(), POLLIN, 0};
    if (Clock::now() >= deadline) break;
    const int polled = ::poll(&watch, 1, poll_wait(deadline));
    if (polled < 0 && errno != EINTR) break;
    if (polled > 0 && !read_some(errors_.get(), exchange.err, std::size_t{1} << 20, overflowed)) break;
  }
  for (;;) {
    const pid_t done = ::waitpid(pid_, &exchange.wait_status, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) break;
    if (Clock::now() >= deadline) {
      stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  pid_ = -1;
  close_pipes();
}

// Whatever it wrote to standard error since the last exchange belongs to no request.
void ResidentChild::drop_stale_errors() {
  std::string stale;
  bool ignored = false;
  for (;;) {
    errno = 0;
    if (!read_some(errors_.get(), stale, 0, ignored) || errno == EAGAIN) break;
  }
}

bool ResidentChild::send(std::string_view request, Clock::time_point deadline, Exchange& result) {
  const SigpipeBlock no_sigpipe;
  while (!request.empty()) {
    if (Clock::now() >= deadline) {
      // Stopped, or busy elsewhere: not taking its requests is as good as not answering them.
      result.timed_out = true;
      stop();
      return false;
    }
    pollfd watch{requests_.get(), POLLOUT, 0};
    const int polled = ::poll(&watch, 1, poll_wait(deadline));
    if (polled < 0 && errno != EINTR) {
      result.error = last_error();
      stop();
      return false;
    }
    if (polled <= 0) continue;
    const ssize_t written = ::write(requests_.get(), request.data(), request.size());
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (written < 0) {
      // Gone before it could take the request (a pipe closed by its death): it died.
      if (errno == EPIPE) {
        result.died = true;
        reap(result, deadline);
        return false;
      }
      result.error = last_error();
      stop();
      return false;
    }
    request.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Whether the reply is settled: whole, or no reply (malformed, and the helper stopped).
bool ResidentChild::reply_settled(std::optional<std::size_t>& expected, ReplySize reply_size, std::size_t cap,
                                  Exchange& result) {
  if (!expected) {
    expected = reply_size(result.reply, result.malformed);
    if (result.malformed || (expected && *expected > cap)) {
      result.malformed = true;
      stop();
      return true;
    }
  }
  if (!expected || result.reply.size() < *expected) return false;
  // More than one reply for one request: not the exchange it claims to speak.
  result.malformed = result.reply.size() > *expected;
  result.complete = !result.malformed;
  if (result.malformed) stop();
  return true;
}

void ResidentChild::receive(Clock::time_point deadline, ReplySize reply_size, std::size_t cap, Exchange& result) {
  std::optional<std::size_t> expected;
  while (!reply_settled(expected, reply_size, cap, result)) {
    if (Clock::now() >= deadline) {
      result.timed_out = true;
      stop();
      return;
    }
    pollfd watch{replies_.get(), POLLIN, 0};
    const int polled = ::poll(&watch, 1, poll_wait(deadline));
    if (polled < 0 && errno != EINTR) {
      result.error = last_error();
      stop();
      return;
    }
    if (polled <= 0) continue;
    bool overflowed = false;
    if (read_some(replies_.get(), result.reply, cap + 1, overflowed) && !overflowed) continue;
    if (overflowed) {
      result.malformed = true;
      stop();
      return;
    }
    result.died = true;
    reap(result, deadline);
    return;
  }
}

ResidentChild::Exchange ResidentChild::exchange(std::string_view request, std::chrono::milliseconds time_limit,
                                                ReplySize reply_size, std::size_t cap) {
  Exchange result;
  if (pid_ < 0) {
    result.error = std::make_error_code(std::errc::no_such_process);
    return result;
  }
  const auto deadline = Clock::now() + time_limit;
  drop_stale_errors();
  if (send(request, deadline, result)) receive(deadline, reply_size, cap, result);
  return result;
}

}  // namespace font_lib
