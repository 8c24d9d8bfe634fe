#include "logging.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include <spdlog/spdlog.h>

#include "base/log/stderr_log.h"

namespace universal_links {
namespace {

void flush_all_loggers() {
  spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
}

}  // namespace

void install_logger() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    const base::StderrLog log = base::open_stderr_log("info", kLogTargets);
    for (std::string_view target : kLogTargets) {
      auto logger = std::make_shared<spdlog::logger>(std::string(target), log.sink);
      logger->set_level(base::to_spdlog(log.filter.level_for(target)));
      spdlog::register_logger(std::move(logger));
    }
    // terminate: leaves through exit(); records must not be lost on the way.
    std::atexit(flush_all_loggers);
  });
}

std::shared_ptr<spdlog::logger> logger_for(std::string_view target) { return spdlog::get(std::string(target)); }

}  // namespace universal_links
