// The pipes and limits under the catalogue's agent runs, with plain shell commands as children.
#include "agent_client/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

namespace font_lib {
namespace {

using namespace std::chrono_literals;

ChildOutput run_shell(const std::string& script, std::string_view input,
                      std::chrono::milliseconds limit = 60s, OutputCaps caps = {}) {
  return run_child({"/bin/sh", "-c", script}, input, limit, caps);
}

// A child that fills its standard error before reading a large input would deadlock a parent
// that writes all input first, or reads one stream at a time.
TEST(ChildProcess, InputAndBothOutputsFlowTogether) {
  const std::string input(3'000'000, 'i');
  const auto run = run_shell("head -c 2000000 /dev/zero >&2; cat; head -c 1000000 /dev/zero >&2", input);
  EXPECT_TRUE(run.exited_with(0));
  EXPECT_EQ(run.out, input);
  EXPECT_EQ(run.err.size(), 3'000'000U);
  EXPECT_FALSE(run.out_overflowed);
}

TEST(ChildProcess, CapsKeepTheStartAndStillDrain) {
  const auto run = run_shell("head -c 1000000 /dev/zero >&2; printf 0123456789abcdef", "", 60s, {10, 0});
  EXPECT_TRUE(run.exited_with(0));
  EXPECT_EQ(run.out, "0123456789");
  EXPECT_TRUE(run.out_overflowed);
  EXPECT_EQ(run.err, "");
}

TEST(ChildProcess, LimitHoldsForAChildThatClosesItsOutputsAndStays) {
  const auto run = run_shell("exec >&- 2>&- <&-; exec sleep 60", "", 500ms);
  EXPECT_TRUE(run.timed_out);
  EXPECT_FALSE(run.wait_error);
  EXPECT_TRUE(WIFSIGNALED(run.wait_status) && WTERMSIG(run.wait_status) == SIGKILL);
}

TEST(ChildProcess, CrashAndExitStatusAreReported) {
  const auto crash = run_shell("printf partial; kill -SEGV $$", "");
  EXPECT_EQ(crash.out, "partial");
  EXPECT_TRUE(WIFSIGNALED(crash.wait_status) && WTERMSIG(crash.wait_status) == SIGSEGV);
  EXPECT_TRUE(run_shell("exit 3", "").exited_with(3));
  const auto missing = run_child({"/nonexistent/program"}, "", 1s);
  EXPECT_TRUE(missing.start_error);
}

// A host that ignores SIGCHLD has its children reaped by the system; the wait fails.
TEST(ChildProcess, WaitFailureIsReported) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
  const auto run = run_shell("printf done", "", 10s);
  ::sigaction(SIGCHLD, &previous, nullptr);
  EXPECT_EQ(run.out, "done");
  EXPECT_EQ(run.wait_error, std::errc::no_child_process);
}

}  // namespace
}  // namespace font_lib
