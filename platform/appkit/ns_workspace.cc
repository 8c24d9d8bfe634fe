// Linux stand-in for AppKit's NSWorkspace (see ns_workspace.h).
#include "appkit/ns_workspace.h"

#include <string_view>

#include "process/spawn_detached.h"

namespace {

// openURL: opens absolute URLs only. Checking for a scheme also keeps a text that begins with
// "-" from reaching xdg-open as an option.
bool has_scheme(std::string_view url) {
  const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto is_scheme_char = [&](char c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  };
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url.front())) return false;
  for (char c : url.substr(0, colon)) {
    if (!is_scheme_char(c)) return false;
  }
  return true;
}

}  // namespace

NSWorkspace& NSWorkspace::sharedWorkspace() {
  static NSWorkspace workspace;
  return workspace;
}

bool NSWorkspace::openURL(const NSURL& url) {
  if (!has_scheme(url.absoluteString())) return false;
  return !platform::spawn_detached("xdg-open", {url.absoluteString()});
}
