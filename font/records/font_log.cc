#include "font_log.h"

#include <spdlog/common.h>
#include <spdlog/spdlog.h>

namespace font_lib {

namespace {

std::shared_ptr<spdlog::logger> get_or_register() {
  if (auto existing = spdlog::get(kLogTarget)) return existing;
  auto created = std::make_shared<spdlog::logger>(kLogTarget);
  try {
    spdlog::register_logger(created);
  } catch (const spdlog::spdlog_ex&) {
    // Another thread registered the name between the lookup and here; use theirs.
    if (auto existing = spdlog::get(kLogTarget)) return existing;
  }
  return created;
}

}  // namespace

const std::shared_ptr<spdlog::logger>& log() {
  // Global state: the catalogue's logger, shared with spdlog's registry, where a host adds sinks.
  static const std::shared_ptr<spdlog::logger> logger = get_or_register();
  return logger;
}

}  // namespace font_lib
