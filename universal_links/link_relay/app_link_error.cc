#include "link_relay/app_link_error.h"

#include <cstdio>

namespace link_relay {
namespace {

void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(byte));
          out.append(escaped);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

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
  std::string operator()(const AppLinkError::Other& e) const {
    std::string chain = e.message;
    for (const std::string& cause : e.causes) chain.append(": ").append(cause);
    std::string out = "Other(";
    append_quoted(out, chain);
    return out + ")";
  }
};

}  // namespace

std::string render(const AppLinkError& error) { return std::visit(Renderer{}, error.kind); }

}  // namespace link_relay
