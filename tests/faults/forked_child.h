// Runs part of a test in a forked copy of the test process, for faults that change the process
// itself (another user id, a private mount namespace, a missing HOME) or that could hang it.
// GoogleTest assertions inside the body print in the child's output as usual; the parent gets
// the outcome back through the child's exit status and reports it, killing the child's whole
// process group (agents it started included) when the time limit passes.
#pragma once

#include <chrono>
#include <functional>

namespace faults {

// Runs `body` in a child and records a failure (or a skip, when the body skipped) in the
// calling test. Call it last in a test: it may return through GTEST_SKIP.
void expect_child_passes(const std::function<void()>& body, std::chrono::seconds limit);

// Whether this process may switch to another user and mount file systems in a namespace of its
// own; without that the tests that need it are skipped.
[[nodiscard]] bool is_privileged();

}  // namespace faults
