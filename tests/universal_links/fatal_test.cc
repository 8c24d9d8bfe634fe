/*
 * Checks that fatal writes "fatal error: " and the message to standard error, then either a stack
 * backtrace or a hint naming the backtrace variable, depending on whether that variable is set,
 * and ends the process.
 */
#include <gtest/gtest.h>

#include "fatal.h"
#include "test_support.h"

namespace {

TEST(Fatal, PrintsTheMessageAndAStackTraceThenAborts) {
  test_support::ScopedEnv backtrace(universal_links::kBacktraceVariable, "1");
  EXPECT_DEATH(universal_links::fatal("the message loop must run on the main thread"),
               "fatal error: the message loop must run on the main thread\nstack backtrace:\n.+");
}

TEST(Fatal, WithoutTheVariableOnlyPointsToIt) {
  // A nullopt value unsets the variable for this scope, so the hint branch is taken even when the
  // environment running the tests sets it.
  test_support::ScopedEnv backtrace(universal_links::kBacktraceVariable, std::nullopt);
  EXPECT_DEATH(universal_links::fatal("boom"),
               "fatal error: boom\nnote: run with VEXLO_BACKTRACE=1 to print a stack backtrace\n$");
}

}  // namespace
