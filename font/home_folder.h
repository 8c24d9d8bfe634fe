// The user's home folder, as the catalogue and the user-installed rule see it.
#pragma once

#include <optional>
#include <string>

namespace font_lib {

// HOME when it is set and not empty, else the current user's entry in the user database.
// An empty HOME is taken as unset so that nothing is ever placed under the file-system root.
[[nodiscard]] std::optional<std::string> home_folder();

}  // namespace font_lib
