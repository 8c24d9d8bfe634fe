// Linux stand-in for the private IOReport library: channel selection, merging, subscriptions and
// the channel and state getters. Channels come from the "channels" list of the SoC description
// (see MacSystemStandIn.h).
#include "io_report_channels.h"

#include <IOReport/IOReport.h>

#include <optional>
#include <string>
#include <vector>

#include "cf_helpers.h"
#include "object.h"
#include "soc_description.h"

namespace mac_system_standin {
namespace {

// Keeps the dictionary of subscribed channels it hands out, so the caller does not own it.
struct SubscriptionObject final : cf_standin::Object {
  static constexpr CFTypeID kTypeID = cf_standin::kIOReportSubscriptionTypeID;
  SubscriptionObject(AutoCFRelease<CFDictionaryRef> channels_in,
                     AutoCFRelease<CFMutableDictionaryRef> subscribed_in)
      : Object(kTypeID), channels(std::move(channels_in)), subscribed(std::move(subscribed_in)) {}
  AutoCFRelease<CFDictionaryRef> channels;
  AutoCFRelease<CFMutableDictionaryRef> subscribed;
};

CFStringRef Key(const char* key) { return CFStandInConstantString(key); }

void SetText(CFMutableDictionaryRef dictionary, const char* key,
             const std::optional<std::string>& text) {
  if (!text) return;
  const auto value = MakeString(*text);
  CFDictionarySetValue(dictionary, Key(key), value.get());
}

AutoCFRelease<CFDictionaryRef> DescribeChannel(const Channel& channel) {
  auto dictionary = MakeMutableDictionary();
  SetText(dictionary.get(), kGroupKey, channel.group);
  SetText(dictionary.get(), kSubGroupKey, channel.subgroup);
  SetText(dictionary.get(), kChannelNameKey, channel.channel);
  SetText(dictionary.get(), kUnitLabelKey, channel.unit);
  if (channel.states) {
    std::vector<AutoCFRelease<CFTypeRef>> claims;
    std::vector<CFTypeRef> names;
    std::vector<CFTypeRef> weights;
    for (const ChannelState& state : *channel.states) {
      names.push_back(claims.emplace_back(MakeString(state.name).release()).get());
      weights.push_back(claims.emplace_back(MakeInt64(state.weight).release()).get());
    }
    CFDictionarySetValue(dictionary.get(), Key(kStateNamesKey), MakeArray(names).get());
    CFDictionarySetValue(dictionary.get(), Key(kStateWeightsKey), MakeArray(weights).get());
  }
  return AutoCFRelease<CFDictionaryRef>(dictionary.release());
}

// A description of the channels that `keep` accepts; without any, a dictionary without
// "IOReportChannels".
template <typename Keep>
CFMutableDictionaryRef DescribeChannels(Keep keep) {
  std::vector<AutoCFRelease<CFDictionaryRef>> claims;
  std::vector<CFTypeRef> channels;
  for (const Channel& channel : LoadSocDescription().channels) {
    if (keep(channel)) channels.push_back(claims.emplace_back(DescribeChannel(channel)).get());
  }
  auto description = MakeMutableDictionary();
  if (!channels.empty()) {
    CFDictionarySetValue(description.get(), Key(kChannelsKey), MakeArray(channels).get());
  }
  return description.release();
}

CFStringRef GetString(CFDictionaryRef channel, const char* key) {
  return static_cast<CFStringRef>(GetTyped(channel, key, CFStringGetTypeID()));
}

CFArrayRef GetArray(CFDictionaryRef channel, const char* key) {
  return static_cast<CFArrayRef>(GetTyped(channel, key, CFArrayGetTypeID()));
}

bool InStates(CFArrayRef states, std::int32_t index) {
  return states != nullptr && index >= 0 && index < CFArrayGetCount(states);
}

}  // namespace

CFArrayRef ChannelsOf(CFDictionaryRef dictionary) { return GetArray(dictionary, kChannelsKey); }

}  // namespace mac_system_standin

using mac_system_standin::Channel;
using mac_system_standin::GetArray;
using mac_system_standin::GetString;
using mac_system_standin::InStates;

CFDictionaryRef IOReportCopyAllChannels(std::uint64_t /*a*/, std::uint64_t /*b*/) {
  if (mac_system_standin::ReturnsNull("IOReportCopyAllChannels")) return nullptr;
  return mac_system_standin::DescribeChannels([](const Channel&) { return true; });
}

CFMutableDictionaryRef IOReportCopyChannelsInGroup(CFStringRef group, CFStringRef subgroup,
                                                   std::uint64_t /*a*/, std::uint64_t /*b*/,
                                                   std::uint64_t /*c*/) {
  const auto group_text = mac_system_standin::ToText(group);
  if (!group_text) cf_standin::Fault("IOReportCopyChannelsInGroup without a group string");
  if (mac_system_standin::ReturnsNull("IOReportCopyChannelsInGroup")) return nullptr;
  const auto subgroup_text = mac_system_standin::ToText(subgroup);
  return mac_system_standin::DescribeChannels([&](const Channel& channel) {
    return channel.group == *group_text && (!subgroup_text || channel.subgroup == subgroup_text);
  });
}

void IOReportMergeChannels(CFDictionaryRef target, CFDictionaryRef source, CFTypeRef /*unused*/) {
  const CFArrayRef added = mac_system_standin::ChannelsOf(source);
  if (added == nullptr) return;
  std::vector<CFTypeRef> channels;
  if (const CFArrayRef present = mac_system_standin::ChannelsOf(target)) {
    for (CFIndex i = 0; i < CFArrayGetCount(present); ++i)
      channels.push_back(CFArrayGetValueAtIndex(present, i));
  }
  for (CFIndex i = 0; i < CFArrayGetCount(added); ++i)
    channels.push_back(CFArrayGetValueAtIndex(added, i));
  // The real library edits its own mutable descriptions in place; so does this one (and the
  // dictionary stand-in faults when the target was not created mutable).
  CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(target),
                       CFStandInConstantString(mac_system_standin::kChannelsKey),
                       mac_system_standin::MakeArray(channels).get());
}

IOReportSubscriptionRef IOReportCreateSubscription(const void* /*unused*/,
                                                   CFMutableDictionaryRef desired,
                                                   CFMutableDictionaryRef* subscribed,
                                                   std::uint64_t /*channel_id*/,
                                                   CFTypeRef /*unused2*/) {
  if (desired == nullptr || mac_system_standin::ChannelsOf(desired) == nullptr) return nullptr;
  if (mac_system_standin::ReturnsNull("IOReportCreateSubscription")) return nullptr;
  AutoCFRelease<CFDictionaryRef> channels(
      CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, desired));
  AutoCFRelease<CFMutableDictionaryRef> subscribed_channels(
      CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, desired));
  if (subscribed != nullptr) *subscribed = subscribed_channels.get();
  const auto* subscription = new mac_system_standin::SubscriptionObject(
      std::move(channels), std::move(subscribed_channels));
  return cf_standin::ToRef<IOReportSubscriptionRef>(subscription);
}

CFStringRef IOReportChannelGetGroup(CFDictionaryRef channel) {
  return GetString(channel, mac_system_standin::kGroupKey);
}

CFStringRef IOReportChannelGetSubGroup(CFDictionaryRef channel) {
  return GetString(channel, mac_system_standin::kSubGroupKey);
}

CFStringRef IOReportChannelGetChannelName(CFDictionaryRef channel) {
  return GetString(channel, mac_system_standin::kChannelNameKey);
}

CFStringRef IOReportChannelGetUnitLabel(CFDictionaryRef channel) {
  return GetString(channel, mac_system_standin::kUnitLabelKey);
}

std::int32_t IOReportStateGetCount(CFDictionaryRef channel) {
  const CFArrayRef names = GetArray(channel, mac_system_standin::kStateNamesKey);
  return names != nullptr ? static_cast<std::int32_t>(CFArrayGetCount(names)) : -1;
}

CFStringRef IOReportStateGetNameForIndex(CFDictionaryRef channel, std::int32_t index) {
  const CFArrayRef names = GetArray(channel, mac_system_standin::kStateNamesKey);
  if (!InStates(names, index)) return nullptr;
  return static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, index));
}

std::int64_t IOReportStateGetResidency(CFDictionaryRef channel, std::int32_t index) {
  const CFArrayRef residencies = GetArray(channel, mac_system_standin::kStateResidenciesKey);
  if (!InStates(residencies, index)) return -1;
  return mac_system_standin::ToInt64(CFArrayGetValueAtIndex(residencies, index));
}
