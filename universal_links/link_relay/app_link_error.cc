#include "link_relay/app_link_error.h"

#include "base/text.h"

namespace link_relay {
namespace {

// NUL is written \u{0} like the other control characters, as the launcher's records always had it
// (a protocol read from the state file may hold one).
void append_quoted(std::string& out, std::string_view text) { base::append_quoted(out, text, false); }

struct Renderer {
  std::string operator()(const AppLinkError::InvalidUrlParameter& e) const {
    return "InvalidUrlParameter(" + std::string(url::error_name(e.error)) + ")";
  }
  std::string operator()(const AppLinkError::InvalidAppConfiguration& e) const {
    std::string out = "InvalidAppConfiguration(";
    append_quoted(out, e.message);
    return out + ")";
  }
  std::string operator()(const AppLinkError::AppNotFound&) const { return "AppNotFound"; }
  std::string operator()(const AppLinkError::AppSpawnFailed& e) const {
    std::string out = "AppSpawnFailed(" + std::to_string(e.error.value()) + ", " + e.error.category().name() + ", ";
    append_quoted(out, e.error.message());
    return out + ")";
  }
};

}  // namespace

std::string render(const AppLinkError& error) { return std::visit(Renderer{}, error.kind); }

}  // namespace link_relay
