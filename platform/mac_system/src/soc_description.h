// Linux stand-in only: the SoC description behind the IOKit and IOReport stand-ins, read from the
// file named by VEXLO_SOC_DESCRIPTION (format in MacSystemStandIn.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mac_system_standin {

struct RegistryEntry {
  std::string class_name;
  std::string name;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> properties;
};

struct ChannelState {
  std::string name;
  std::uint32_t weight = 0;
};

struct Channel {
  std::string group;
  std::optional<std::string> subgroup;
  std::optional<std::string> channel;
  std::optional<std::string> unit;
  std::optional<std::vector<ChannelState>> states;
};

struct SocDescription {
  std::vector<RegistryEntry> registry;
  std::vector<Channel> channels;
  // IOReport functions that return NULL.
  std::vector<std::string> null_results;
};

// The description as the environment names it now. Empty when the variable is unset or empty;
// empty too, after one message on standard error, when the file cannot be read or is not a valid
// description.
[[nodiscard]] SocDescription load_soc_description();

// Whether the description names the IOReport function `function` under "null_results".
[[nodiscard]] bool returns_null(std::string_view function);

}  // namespace mac_system_standin
