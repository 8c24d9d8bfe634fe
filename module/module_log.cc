#include "module_log.h"

#include <algorithm>
#include <string_view>

#include "base/log/stderr_log.h"
#include "base/text.h"
#include "font_log.h"

namespace desktop_native {

// An app shows the user what it will; the module's default is what went wrong, not the
// catalogue's account of every update, which VEXLO_LOG=vexlo_font_lib=info asks for.
void install_log() {
  constexpr std::string_view kTargets[] = {font_lib::kLogTarget};
  const base::StderrLog log = base::open_stderr_log("warn", kTargets);
  const auto& logger = font_lib::log();
  logger->sinks().push_back(log.sink);
  logger->set_level(base::to_spdlog(log.filter.level_for(font_lib::kLogTarget)));
}

void log_preview_failure(const std::string& path, const font_lib::FontError& error) {
  // The agent's message ends with a new line; a record is one line.
  std::string reason = error.display();
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  font_lib::log()->warn("[fonts] no preview of {}: {}", base::quoted(path), reason);
}

}  // namespace desktop_native
