// The user's home folder and the app's support folder in it, as the catalogue and the launcher
// both find them.
#pragma once

#include <optional>
#include <string>

namespace base {

// HOME when it is set and not empty, else the real user's entry in the user database. An empty
// HOME is taken as unset so that nothing is ever placed under the file-system root.
[[nodiscard]] std::optional<std::string> home_folder();

// "<home>/Library/Application Support/Vexlo", where the app keeps what it shares with us; nothing
// without a home folder. The folder is not created here.
[[nodiscard]] std::optional<std::string> app_support_folder();

}  // namespace base
