// Linux stand-in for Foundation's NSDate, which does not exist there: the current time only.
#pragma once

#include <chrono>

class NSDate {
 public:
  [[nodiscard]] static NSDate date() { return NSDate(std::chrono::system_clock::now()); }

  [[nodiscard]] double timeIntervalSince1970() const {
    return std::chrono::duration<double>(time_.time_since_epoch()).count();
  }

 private:
  explicit NSDate(std::chrono::system_clock::time_point time) : time_(time) {}

  std::chrono::system_clock::time_point time_;
};
