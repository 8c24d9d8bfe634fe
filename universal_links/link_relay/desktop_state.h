// The desktop app's record of its installed copies, desktop_state.json in its support folder.
// The launcher only reads it, afresh on every lookup.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace link_relay {

struct DesktopStateItem {
  std::string app_origin;                   // "appOrigin": ASCII origin serialisation
  std::vector<std::string> authed_user_ids; // "authedUserIDs"
  std::map<std::string, bool, std::less<>> user_open_in_app_prefs;  // "userOpenInAppPrefs"
  std::string executable_path;              // "executablePath"
  std::optional<std::string> protocol;      // "protocol": scheme without "://"

  friend bool operator==(const DesktopStateItem&, const DesktopStateItem&) = default;
};

struct DesktopStateFile {
  std::vector<DesktopStateItem> apps;  // "apps", in the order the desktop app wrote them
};

// "<home>/Library/Application Support/Vexlo/desktop_state.json", or nothing without a home.
[[nodiscard]] std::optional<std::string> desktop_state_path();

// Absent when there is no home folder, the file cannot be read, or its contents are unusable.
[[nodiscard]] std::optional<DesktopStateFile> read_state();

// The reader on its own: a duplicated known key, a wrong type, a missing required key, trailing
// text or nesting deeper than 128 levels makes the whole text unusable. Unknown keys are ignored.
[[nodiscard]] std::optional<DesktopStateFile> parse_desktop_state(std::string_view json);

}  // namespace link_relay
