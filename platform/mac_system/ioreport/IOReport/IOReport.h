/* macOS only: declarations for the private IOReport library (/usr/lib/libIOReport.dylib, linked
 * with -lIOReport).
 *
 * Apple publishes no header for this library. These declarations state, in plain C, what our
 * callers pass and what they rely on, nothing more; every other behaviour is unknown, and the
 * first run on a Mac checks the open questions (docs/macos.md).
 *
 * Ownership follows CoreFoundation's naming rule: what a Copy or Create call returns belongs to
 * the caller and is released with CFRelease, and any of them may return NULL. That includes the
 * dictionary IOReportCreateSubscription writes to `subscribed`. The Get calls return values
 * borrowed from the channel dictionary passed in.
 */
#ifndef VEXLO_IOREPORT_IOREPORT_H
#define VEXLO_IOREPORT_IOREPORT_H

#include <CoreFoundation/CoreFoundation.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A subscription is a CoreFoundation object. The struct tag differs from the typedef name on
 * purpose: C accepts `typedef struct X *X;`, C++ rejects it as a redeclaration. */
typedef struct IOReportSubscriptionOpaque* IOReportSubscriptionRef;

/* A description of every channel; NULL on failure. */
CFDictionaryRef IOReportCopyAllChannels(uint64_t a, uint64_t b);

/* A description of the channels of `group` (and of `subgroup` unless it is NULL), returned
 * mutable so that IOReportMergeChannels may add to it. NULL, or a dictionary without the key
 * "IOReportChannels", when the group does not exist. */
CFMutableDictionaryRef IOReportCopyChannelsInGroup(CFStringRef group, CFStringRef subgroup,
                                                   uint64_t a, uint64_t b, uint64_t c);

/* Adds the channels of `source` to `target` in place; `target` came back mutable from
 * IOReportCopyChannelsInGroup. */
void IOReportMergeChannels(CFDictionaryRef target, CFDictionaryRef source, CFTypeRef unused);

/* A subscription to the channels of `desired`, or NULL. Unless `subscribed` is NULL, a
 * dictionary of the channels subscribed to is written there, which the caller releases; it may be
 * NULL. */
IOReportSubscriptionRef IOReportCreateSubscription(const void* unused,
                                                   CFMutableDictionaryRef desired,
                                                   CFMutableDictionaryRef* subscribed,
                                                   uint64_t channel_id, CFTypeRef unused2);

/* A raw sample of `channels` now, or NULL. */
CFDictionaryRef IOReportCreateSamples(IOReportSubscriptionRef subscription,
                                      CFMutableDictionaryRef channels, CFTypeRef unused);

/* What happened between two raw samples, or NULL: the key "IOReportChannels" holds an array of
 * channel dictionaries. */
CFDictionaryRef IOReportCreateSamplesDelta(CFDictionaryRef earlier, CFDictionaryRef later,
                                           CFTypeRef unused);

/* Each NULL when the channel has none. */
CFStringRef IOReportChannelGetGroup(CFDictionaryRef channel);
CFStringRef IOReportChannelGetSubGroup(CFDictionaryRef channel);
CFStringRef IOReportChannelGetChannelName(CFDictionaryRef channel);
CFStringRef IOReportChannelGetUnitLabel(CFDictionaryRef channel);

/* The states of a state channel: their number, each one's name and its residency in a delta. */
int32_t IOReportStateGetCount(CFDictionaryRef channel);
CFStringRef IOReportStateGetNameForIndex(CFDictionaryRef channel, int32_t index);
int64_t IOReportStateGetResidency(CFDictionaryRef channel, int32_t index);

#ifdef __cplusplus
}
#endif

#endif /* VEXLO_IOREPORT_IOREPORT_H */
