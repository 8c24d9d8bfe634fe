// Linux stand-in for Foundation's main NSRunLoop, which does not exist there. The launcher only
// ever has one-shot timers on it (the delivery of the link and the safety exit), so that is all
// this loop knows: it sleeps until the earliest timer is due, fires it, and repeats.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

class NSRunLoop {
 public:
  [[nodiscard]] static NSRunLoop& mainRunLoop();

  // One-shot: `action` runs once, `delay` seconds from now, while the loop runs.
  void performAfterDelay(double delay, std::function<void()> action);

  // Like the Mac's, this loop does not return: with no timers left it waits for a signal.
  [[noreturn]] void run();

 private:
  struct Timer {
    std::chrono::steady_clock::time_point due;
    std::function<void()> action;
  };

  NSRunLoop() = default;

  std::vector<Timer> timers_;
};
