// Linux stand-in for the private IOReport library: channel selection, merging, subscriptions and
// the channel and state getters, behind the same C header as the real library. Channels come from
// the "channels" list of the SoC description (see MacSystemStandIn.h); without one there are none.
// A Copy or Create call returns NULL when the description lists it under "null_results". The
// channel dictionaries' keys are the stand-in's own; only "IOReportChannels" is common ground.
// The subscribed-channels dictionary is created for the caller, who releases it, as with any
// Create call; a caller that never does leaks it here too.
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

struct SubscriptionObject final : cf_standin::Object {
  static constexpr CFTypeID kTypeID = cf_standin::kIOReportSubscriptionTypeID;
  explicit SubscriptionObject(AutoCFRelease<CFDictionaryRef> channels_in)
      : Object(kTypeID), channels(std::move(channels_in)) {}
  AutoCFRelease<CFDictionaryRef> channels;
};

void set_text(CFMutableDictionaryRef dictionary, const char* key,
             const std::optional<std::string>& text) {
  if (!text) return;
  const auto value = make_string(*text);
  CFDictionarySetValue(dictionary, key_string(key), value.get());
}

AutoCFRelease<CFDictionaryRef> describe_channel(const Channel& channel) {
  auto dictionary = make_mutable_dictionary();
  set_text(dictionary.get(), kGroupKey, channel.group);
  set_text(dictionary.get(), kSubGroupKey, channel.subgroup);
  set_text(dictionary.get(), kChannelNameKey, channel.channel);
  set_text(dictionary.get(), kUnitLabelKey, channel.unit);
  if (channel.states) {
    std::vector<AutoCFRelease<CFTypeRef>> claims;
    std::vector<CFTypeRef> names;
    std::vector<CFTypeRef> weights;
    for (const ChannelState& state : *channel.states) {
      names.push_back(claims.emplace_back(make_string(state.name).release()).get());
      weights.push_back(claims.emplace_back(make_int64(state.weight).release()).get());
    }
    CFDictionarySetValue(dictionary.get(), key_string(kStateNamesKey), make_array(names).get());
    CFDictionarySetValue(dictionary.get(), key_string(kStateWeightsKey), make_array(weights).get());
  }
  return AutoCFRelease<CFDictionaryRef>(dictionary.release());
}

// A description of the channels that `keep` accepts; without any, a dictionary without
// "IOReportChannels".
template <typename Keep>
CFMutableDictionaryRef describe_channels(Keep keep) {
  std::vector<AutoCFRelease<CFDictionaryRef>> claims;
  std::vector<CFTypeRef> channels;
  for (const Channel& channel : load_soc_description().channels) {
    if (keep(channel)) channels.push_back(claims.emplace_back(describe_channel(channel)).get());
  }
  auto description = make_mutable_dictionary();
  if (!channels.empty()) {
    CFDictionarySetValue(description.get(), key_string(kChannelsKey), make_array(channels).get());
  }
  return description.release();
}

CFStringRef get_string(CFDictionaryRef channel, const char* key) {
  return static_cast<CFStringRef>(get_typed(channel, key, CFStringGetTypeID()));
}

bool in_states(CFArrayRef states, std::int32_t index) {
  return states != nullptr && index >= 0 && index < CFArrayGetCount(states);
}

}  // namespace

CFArrayRef channels_of(CFDictionaryRef dictionary) { return get_array(dictionary, kChannelsKey); }

}  // namespace mac_system_standin

using mac_system_standin::Channel;
using mac_system_standin::get_array;
using mac_system_standin::get_string;
using mac_system_standin::in_states;
using mac_system_standin::key_string;

CFDictionaryRef IOReportCopyAllChannels(std::uint64_t /*a*/, std::uint64_t /*b*/) {
  if (mac_system_standin::returns_null("IOReportCopyAllChannels")) return nullptr;
  return mac_system_standin::describe_channels([](const Channel&) { return true; });
}

CFMutableDictionaryRef IOReportCopyChannelsInGroup(CFStringRef group, CFStringRef subgroup,
                                                   std::uint64_t /*a*/, std::uint64_t /*b*/,
                                                   std::uint64_t /*c*/) {
  const auto group_text = mac_system_standin::to_text(group);
  if (!group_text) cf_standin::Fault("IOReportCopyChannelsInGroup without a group string");
  if (mac_system_standin::returns_null("IOReportCopyChannelsInGroup")) return nullptr;
  const auto subgroup_text = mac_system_standin::to_text(subgroup);
  return mac_system_standin::describe_channels([&](const Channel& channel) {
    return channel.group == *group_text && (!subgroup_text || channel.subgroup == subgroup_text);
  });
}

void IOReportMergeChannels(CFDictionaryRef target, CFDictionaryRef source, CFTypeRef /*unused*/) {
  const CFArrayRef added = mac_system_standin::channels_of(source);
  if (added == nullptr) return;
  std::vector<CFTypeRef> channels;
  if (const CFArrayRef present = mac_system_standin::channels_of(target)) {
    for (CFIndex i = 0; i < CFArrayGetCount(present); ++i)
      channels.push_back(CFArrayGetValueAtIndex(present, i));
  }
  for (CFIndex i = 0; i < CFArrayGetCount(added); ++i)
    channels.push_back(CFArrayGetValueAtIndex(added, i));
  // The real library edits its own mutable descriptions in place; so does this one (and the
  // dictionary stand-in faults when the target was not created mutable).
  CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(target),
                       key_string(mac_system_standin::kChannelsKey),
                       mac_system_standin::make_array(channels).get());
}

IOReportSubscriptionRef IOReportCreateSubscription(const void* /*unused*/,
                                                   CFMutableDictionaryRef desired,
                                                   CFMutableDictionaryRef* subscribed,
                                                   std::uint64_t /*channel_id*/,
                                                   CFTypeRef /*unused2*/) {
  if (desired == nullptr || mac_system_standin::channels_of(desired) == nullptr) return nullptr;
  if (mac_system_standin::returns_null("IOReportCreateSubscription")) return nullptr;
  AutoCFRelease<CFDictionaryRef> channels(
      CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, desired));
  if (subscribed != nullptr) *subscribed = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, desired);
  auto* subscription = new mac_system_standin::SubscriptionObject(std::move(channels));
  // The header's subscription type is a plain (mutable) pointer, as for mutable CF objects.
  return static_cast<IOReportSubscriptionRef>(static_cast<void*>(subscription));
}

CFStringRef IOReportChannelGetGroup(CFDictionaryRef channel) {
  return get_string(channel, mac_system_standin::kGroupKey);
}

CFStringRef IOReportChannelGetSubGroup(CFDictionaryRef channel) {
  return get_string(channel, mac_system_standin::kSubGroupKey);
}

CFStringRef IOReportChannelGetChannelName(CFDictionaryRef channel) {
  return get_string(channel, mac_system_standin::kChannelNameKey);
}

CFStringRef IOReportChannelGetUnitLabel(CFDictionaryRef channel) {
  return get_string(channel, mac_system_standin::kUnitLabelKey);
}

std::int32_t IOReportStateGetCount(CFDictionaryRef channel) {
  const CFArrayRef names = get_array(channel, mac_system_standin::kStateNamesKey);
  return names != nullptr ? static_cast<std::int32_t>(CFArrayGetCount(names)) : -1;
}

CFStringRef IOReportStateGetNameForIndex(CFDictionaryRef channel, std::int32_t index) {
  const CFArrayRef names = get_array(channel, mac_system_standin::kStateNamesKey);
  if (!in_states(names, index)) return nullptr;
  return static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, index));
}

std::int64_t IOReportStateGetResidency(CFDictionaryRef channel, std::int32_t index) {
  const CFArrayRef residencies = get_array(channel, mac_system_standin::kStateResidenciesKey);
  if (!in_states(residencies, index)) return -1;
  return mac_system_standin::to_int64(CFArrayGetValueAtIndex(residencies, index));
}
