// Linux stand-in for Foundation's main NSRunLoop (see ns_run_loop.h).
#include "foundation/ns_run_loop.h"

#include <unistd.h>

#include <algorithm>
#include <thread>
#include <utility>

NSRunLoop& NSRunLoop::mainRunLoop() {
  static NSRunLoop loop;
  return loop;
}

void NSRunLoop::performAfterDelay(double delay, std::function<void()> action) {
  const auto due = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(delay));
  timers_.push_back({due, std::move(action)});
}

void NSRunLoop::run() {
  while (true) {
    if (timers_.empty()) {
      pause();
      continue;
    }
    // Earliest first; among timers due at the same moment, the one added first.
    const auto next = std::min_element(timers_.begin(), timers_.end(),
                                       [](const Timer& a, const Timer& b) { return a.due < b.due; });
    std::this_thread::sleep_until(next->due);
    std::function<void()> action = std::move(next->action);
    timers_.erase(next);
    action();
  }
}
