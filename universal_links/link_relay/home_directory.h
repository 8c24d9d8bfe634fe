// The current user's home folder: HOME when set and not empty, else the user database's entry
// for the real user ID.
#pragma once

#include <optional>
#include <string>

namespace link_relay {

[[nodiscard]] std::optional<std::string> home_directory();

}  // namespace link_relay
