// Linux stand-in only: the shape of the IOReport stand-in's dictionaries, shared by its channel
// and sample halves.
//
// A description or sample dictionary holds "IOReportChannels", an array of channel dictionaries.
// A channel dictionary holds, each only when the channel has it, "Group", "SubGroup",
// "ChannelName", "UnitLabel" (strings) and "StateNames" (array of strings); a description's
// channel also holds "StateWeights", a sample's channel "StateResidencies" (arrays of 64-bit
// numbers, one per state).
#pragma once

#include <CoreFoundation/CoreFoundation.h>

namespace mac_system_standin {

inline constexpr const char* kChannelsKey = "IOReportChannels";
inline constexpr const char* kGroupKey = "Group";
inline constexpr const char* kSubGroupKey = "SubGroup";
inline constexpr const char* kChannelNameKey = "ChannelName";
inline constexpr const char* kUnitLabelKey = "UnitLabel";
inline constexpr const char* kStateNamesKey = "StateNames";
inline constexpr const char* kStateWeightsKey = "StateWeights";
inline constexpr const char* kStateResidenciesKey = "StateResidencies";

// The "IOReportChannels" array of a dictionary, or NULL.
[[nodiscard]] CFArrayRef channels_of(CFDictionaryRef dictionary);

}  // namespace mac_system_standin
