#include "module_log.h"

#include "base/text.h"
#include "catalogue/font_log.h"

namespace desktop_native {

void log_preview_failure(const std::string& path, const font_lib::FontError& error) {
  font_lib::log()->warn("[fonts] preview of {} failed: {}", base::quoted(path), error.debug());
}

}  // namespace desktop_native
