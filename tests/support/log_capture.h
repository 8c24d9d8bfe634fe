// Collects what the catalogue logs while an instance is alive; the catalogue itself has no sink.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "font_log.h"

namespace font_lib::testing {

struct LogRecord {
  spdlog::level::level_enum level;
  std::string text;

  friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

class LogCapture {
 public:
  // The sink is attached to the logger that log() returns, so only messages logged after
  // construction are captured.
  LogCapture() : sink_(std::make_shared<Sink>()) { log()->sinks().push_back(sink_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // Erases this instance's sink by pointer, so any other sinks on the logger, including other
  // captures, stay attached.
  ~LogCapture() { std::erase(log()->sinks(), sink_); }

  [[nodiscard]] std::vector<LogRecord> records() const {
    std::lock_guard lock(sink_->records_mutex);
    return sink_->records;
  }

 private:
  struct Sink final : spdlog::sinks::base_sink<std::mutex> {
    // A mutex of its own, apart from base_sink's, so that records() can copy the vector while a
    // message is being appended.
    std::mutex records_mutex;
    std::vector<LogRecord> records;

   protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
      std::lock_guard lock(records_mutex);
      // Only the raw payload is stored, never formatted, so a record holds the message text with
      // no time or level prefix.
      records.push_back({message.level, std::string(message.payload.data(), message.payload.size())});
    }
    void flush_() override {}
  };

  std::shared_ptr<Sink> sink_;
};

}  // namespace font_lib::testing
