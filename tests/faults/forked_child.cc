#include "forked_child.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <thread>

namespace faults {

namespace {

constexpr int kPassed = 0;
constexpr int kFailed = 1;
constexpr int kThrew = 2;
constexpr int kSkipped = 77;

[[noreturn]] void run_body(const std::function<void()>& body) {
  // A group of its own, so that a time-out also takes down the agents the body started.
  ::setpgid(0, 0);
  // Only what the body adds counts: the test may have failed before it forked.
  const ::testing::TestResult& result =
      *::testing::UnitTest::GetInstance()->current_test_info()->result();
  const int parts_before = result.total_part_count();
  int code = kPassed;
  try {
    body();
    for (int i = parts_before; i < result.total_part_count(); ++i) {
      const auto& part = result.GetTestPartResult(i);
      if (part.failed()) code = kFailed;
      if (part.skipped() && code == kPassed) code = kSkipped;
    }
  } catch (const std::exception& error) {
    std::printf("the child threw: %s\n", error.what());
    code = kThrew;
  }
  std::fflush(nullptr);
  // Past the body nothing of the parent's state may run twice: no destructors, no atexit.
  ::_exit(code);
}

}  // namespace

void expect_child_passes(const std::function<void()>& body, std::chrono::seconds limit) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << "fork failed";
  if (child == 0) run_body(body);
  // Set from both sides: whichever runs first, the group exists before it is signalled.
  ::setpgid(child, child);

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  bool timed_out = false;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      ::kill(-child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // What the body started and left behind goes with it.
  ::kill(-child, SIGKILL);

  ASSERT_FALSE(timed_out) << "the child was still running after " << limit.count() << " s";
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  switch (WEXITSTATUS(status)) {
    case kPassed:
      return;
    case kSkipped:
      GTEST_SKIP() << "skipped in the child (see its output above)";
    case kThrew:
      FAIL() << "the child threw (see its output above)";
    default:
      FAIL() << "the child's checks failed (see its output above)";
  }
}

bool is_privileged() { return ::geteuid() == 0; }

}  // namespace faults
