// Linux stand-in for the private IOReport library (libIOReport), as far as channel selection,
// subscriptions, raw and delta samples and the channel and state getters go. The library has no
// public header on its own platform either; these declarations state what our callers pass and
// rely on.
//
// Channels are simulated from the SoC description named by VEXLO_SOC_DESCRIPTION (format and
// rules in MacSystemStandIn.h); without one there are no channels. A state channel's residency
// grows with the monotonic clock: over d nanoseconds state i gains d × weight_i / Σweights, so
// the residencies of one delta add up to about the nanoseconds it covers.
//
// Every dictionary returned by a Copy or Create call is owned by the caller, and is NULL when the
// SoC description lists the function under "null_results"; the getters return values borrowed
// from the channel dictionary passed to them. The channel dictionaries' keys are
// the stand-in's own; only "IOReportChannels" is common ground.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>

struct IOReportSubscriptionOpaque;
// A CoreFoundation object: release it with CFRelease.
using IOReportSubscriptionRef = const IOReportSubscriptionOpaque*;

// Every channel, in one description dictionary.
CFDictionaryRef IOReportCopyAllChannels(std::uint64_t a, std::uint64_t b);
// The channels of `group` (and of `subgroup` unless it is NULL). The dictionary lacks the key
// "IOReportChannels" when nothing matches.
CFMutableDictionaryRef IOReportCopyChannelsInGroup(CFStringRef group, CFStringRef subgroup,
                                                   std::uint64_t a, std::uint64_t b,
                                                   std::uint64_t c);
// Appends the channels of `source` to `target`, which must be a dictionary that this library
// returned mutable (IOReportCopyChannelsInGroup) or one created mutable.
void IOReportMergeChannels(CFDictionaryRef target, CFDictionaryRef source, CFTypeRef unused);
// NULL when `desired` holds no channels. `*subscribed`, when the pointer is not NULL, receives a
// dictionary of the subscribed channels. Who owns it is undocumented on the real platform; the
// stand-in keeps it with the subscription, so a caller that never releases it is right here.
IOReportSubscriptionRef IOReportCreateSubscription(const void* unused,
                                                   CFMutableDictionaryRef desired,
                                                   CFMutableDictionaryRef* subscribed,
                                                   std::uint64_t channel_id, CFTypeRef unused2);
// A raw sample of `channels` now.
CFDictionaryRef IOReportCreateSamples(IOReportSubscriptionRef subscription,
                                      CFMutableDictionaryRef channels, CFTypeRef unused);
// What happened between two raw samples of one subscription; "IOReportChannels" holds one
// channel dictionary per channel, in the subscription's order.
CFDictionaryRef IOReportCreateSamplesDelta(CFDictionaryRef earlier, CFDictionaryRef later,
                                           CFTypeRef unused);

// Each NULL when the channel has none.
CFStringRef IOReportChannelGetGroup(CFDictionaryRef channel);
CFStringRef IOReportChannelGetSubGroup(CFDictionaryRef channel);
CFStringRef IOReportChannelGetChannelName(CFDictionaryRef channel);
CFStringRef IOReportChannelGetUnitLabel(CFDictionaryRef channel);

// -1 for a channel that has no states (not a state channel).
std::int32_t IOReportStateGetCount(CFDictionaryRef channel);
// NULL outside the states.
CFStringRef IOReportStateGetNameForIndex(CFDictionaryRef channel, std::int32_t index);
// -1 outside the states, or for a channel dictionary that is not part of a sample.
std::int64_t IOReportStateGetResidency(CFDictionaryRef channel, std::int32_t index);
