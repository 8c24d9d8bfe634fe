/*
 * Sets up the launcher's logging once per process. The VEXLO_LOG filter is parsed and its warnings
 * printed straight to standard error, colour is decided from VEXLO_LOG_STYLE and the environment,
 * and one StderrLineSink is built with the filter's compiled pattern. Each target in kLogTargets
 * gets its own registered spdlog logger over that sink, at the level the filter gives it.
 * logger_for finds them by name, and an exit handler flushes them.
 */
#include "logging.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include "log_filter.h"
#include "message_pattern.h"

namespace universal_links {
namespace {

// A value outside the enumerators falls past the switch and turns the logger off.
spdlog::level::level_enum to_spdlog(LogLevel level) {
  switch (level) {
    case LogLevel::Off: return spdlog::level::off;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Trace: return spdlog::level::trace;
  }
  return spdlog::level::off;
}

struct LevelStyle {
  std::string_view name;
  std::string_view colour;
};

// Levels not listed, critical among them, show as a red ERROR.
LevelStyle style_of(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace: return {"TRACE", "\x1b[36m"};
    case spdlog::level::debug: return {"DEBUG", "\x1b[34m"};
    case spdlog::level::info: return {"INFO", "\x1b[32m"};
    case spdlog::level::warn: return {"WARN", "\x1b[33m"};
    default: return {"ERROR", "\x1b[31m"};
  }
}

// Formats the line itself rather than through a pattern: spdlog's level names ("warning") and
// colour rules are not ours.
class StderrLineSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  StderrLineSink(bool colour, std::optional<MessagePattern> message_pattern)
      : colour_(colour), message_pattern_(std::move(message_pattern)) {}

 protected:
  // base_sink calls this under its mutex, which also serialises found_in on the pattern's shared
  // matching state. The pattern is tried first, so a dropped record is never formatted.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const std::string_view message(msg.payload.data(), msg.payload.size());
    if (message_pattern_ && !message_pattern_->found_in(message)) return;

    const std::time_t seconds = std::chrono::system_clock::to_time_t(msg.time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char time_text[32];
    // The UTC time to the second; the 20 characters this format gives fit in 32 bytes.
    std::strftime(time_text, sizeof time_text, "%Y-%m-%dT%H:%M:%SZ", &utc);

    const LevelStyle level = style_of(msg.level);
    std::string line;
    line.reserve(64 + message.size());
    line.append("[").append(time_text).append(" ");
    if (colour_) line.append(level.colour);
    line.append(level.name);
    // Reset right after the level name, so only the name is coloured.
    if (colour_) line.append("\x1b[0m");
    line.append(" ").append(msg.logger_name.data(), msg.logger_name.size()).append("] ");
    line.append(message).append("\n");
    // A failed write (standard error closed, or a pipe whose reader is gone: SIGPIPE is ignored)
    // is let pass; the link matters more than its record.
    std::fwrite(line.data(), 1, line.size(), stderr);
  }

  void flush_() override { std::fflush(stderr); }

 private:
  bool colour_;
  std::optional<MessagePattern> message_pattern_;
};

// When compiling fails, a warning is printed and nothing is returned, so the sink then drops no
// record by its message.
std::optional<MessagePattern> compile_pattern(const std::optional<std::string>& pattern) {
  if (!pattern) return std::nullopt;
  std::string error;
  std::optional<MessagePattern> compiled = MessagePattern::compile(*pattern, error);
  if (!compiled) {
    // An over-long pattern is not repeated: its length is the reason.
    const std::string quoted =
        pattern->size() > MessagePattern::kMaxPatternBytes ? std::string() : " '" + *pattern + "'";
    // Printed directly, because the loggers this would go through are not registered yet.
    std::fprintf(stderr, "warning: invalid regex filter%s in VEXLO_LOG (%s), ignoring it\n", quoted.c_str(),
                 error.c_str());
  }
  return compiled;
}

void flush_all_loggers() {
  spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
}

}  // namespace

// An exact, case-sensitive match: "auto", "Always" and "" all give Auto.
ColourStyle parse_colour_style(const char* value) {
  if (value == nullptr) return ColourStyle::Auto;
  const std::string_view text = value;
  if (text == "always") return ColourStyle::Always;
  if (text == "never") return ColourStyle::Never;
  return ColourStyle::Auto;
}

bool use_colour(ColourStyle style, const EnvironmentLookup& environment, bool stderr_is_terminal) {
  if (style != ColourStyle::Auto) return style == ColourStyle::Always;
  const auto is_set = [](const char* value) { return value != nullptr && value[0] != '\0'; };
  // The first check that decides wins. A non-empty NO_COLOR turns colour off even with
  // CLICOLOR_FORCE=1, while an empty NO_COLOR is passed over. A CLICOLOR_FORCE other than "0"
  // forces colour even when standard error is no terminal.
  if (is_set(environment("NO_COLOR"))) return false;
  if (const char* force = environment("CLICOLOR_FORCE"); is_set(force) && std::string_view(force) != "0") return true;
  if (const char* clicolor = environment("CLICOLOR"); clicolor != nullptr && std::string_view(clicolor) == "0") {
    return false;
  }
  const char* term = environment("TERM");
  return stderr_is_terminal && term != nullptr && std::string_view(term) != "dumb";
}

void install_logger() {
  static std::once_flag installed;
  // call_once makes later calls do nothing, so the environment is read once and no logger name is
  // registered twice, which spdlog refuses.
  std::call_once(installed, [] {
    const char* filter_text = std::getenv("VEXLO_LOG");
    if (filter_text == nullptr || filter_text[0] == '\0') filter_text = "info";
    std::vector<std::string> warnings;
    const LogFilter filter = parse_log_filter(filter_text, &warnings);
    for (const std::string& warning : warnings) std::fprintf(stderr, "warning: %s\n", warning.c_str());

    const bool colour = use_colour(parse_colour_style(std::getenv("VEXLO_LOG_STYLE")),
                                   [](const char* name) { return std::getenv(name); }, isatty(STDERR_FILENO) == 1);
    // One sink serves every target, so its mutex keeps lines from different loggers from
    // interleaving.
    auto sink = std::make_shared<StderrLineSink>(colour, compile_pattern(filter.message_pattern));
    for (std::string_view target : kLogTargets) {
      auto logger = std::make_shared<spdlog::logger>(std::string(target), sink);
      // With VEXLO_LOG=link_relay=debug, link_relay gets debug, while vexlo_universal_links
      // matches no directive and is set to off.
      logger->set_level(to_spdlog(filter.level_for(target)));
      spdlog::register_logger(std::move(logger));
    }
    // terminate: leaves through exit(); records must not be lost on the way.
    std::atexit(flush_all_loggers);
  });
}

// spdlog::get gives nullptr for a name that is not registered, which callers check before logging.
std::shared_ptr<spdlog::logger> logger_for(std::string_view target) { return spdlog::get(std::string(target)); }

}  // namespace universal_links
