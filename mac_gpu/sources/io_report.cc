/*
 * Wraps an IOReport subscription. create builds the channel description, either every channel or
 * the requested groups merged into one, and subscribes to it, keeping both. get_samples sleeps
 * between raw samples and turns each consecutive pair into an owned delta sample. Each delta is
 * stamped with the steady-clock time measured between its pair.
 */
#include "mac_gpu/sources/io_report.h"

#include <algorithm>
#include <thread>

#include "mac_gpu/sources/cf_text.h"

namespace mac_gpu {
namespace {

// Caps the work of one call at 32 sleeps and 32 deltas.
constexpr std::size_t kMaxSamples = 32;

// NULL when the source is NULL or the copy fails.
AutoCFRelease<CFMutableDictionaryRef> mutable_copy(CFDictionaryRef source) {
  if (source == nullptr) return {};
  // The copy's capacity is the source's entry count, and the returned wrapper owns it.
  return AutoCFRelease<CFMutableDictionaryRef>(
      CFDictionaryCreateMutableCopy(kCFAllocatorDefault, CFDictionaryGetCount(source), source));
}

// The channels of every wanted group merged into one description; NULL when IOReport gives no
// description for one of them.
AutoCFRelease<CFMutableDictionaryRef> describe_channels(
    std::span<const WantedChannel> wanted_channels) {
  std::vector<AutoCFRelease<CFMutableDictionaryRef>> descriptions;
  for (const WantedChannel& wanted : wanted_channels) {
    // cfstr throws InternalFailure for a name that is not UTF-8, so that case never reaches the
    // error path.
    const AutoCFRelease<CFStringRef> group = cfstr(wanted.group);
    const AutoCFRelease<CFStringRef> subgroup =
        wanted.subgroup ? cfstr(*wanted.subgroup) : AutoCFRelease<CFStringRef>();
    AutoCFRelease<CFMutableDictionaryRef> description(
        IOReportCopyChannelsInGroup(group.get(), subgroup.get(), 0, 0, 0));
    if (!description) return {};
    descriptions.push_back(std::move(description));
  }
  // Only reached with an empty span, which create never passes here.
  if (descriptions.empty()) return {};
  // Each later description is merged into the first, so the first ends up describing every wanted
  // group.
  for (std::size_t i = 1; i < descriptions.size(); ++i) {
    IOReportMergeChannels(descriptions.front().get(), descriptions[i].get(), nullptr);
  }
  // Returned as a separate mutable copy; the per-group descriptions are released when the vector
  // goes out of scope.
  return mutable_copy(descriptions.front().get());
}

}  // namespace

base::Result<IOReport, Error> IOReport::create(std::span<const WantedChannel> wanted_channels) {
  AutoCFRelease<CFMutableDictionaryRef> channels;
  if (wanted_channels.empty()) {
    const AutoCFRelease<CFDictionaryRef> all(IOReportCopyAllChannels(0, 0));
    channels = mutable_copy(all.get());
    if (!channels) return base::unexpected(Error{"Failed to get channels"});
  } else {
    channels = describe_channels(wanted_channels);
    // A description lacking the IOReportChannels key counts as one without channels.
    if (!channels || CFDictionaryGetValue(channels.get(), CFSTR("IOReportChannels")) == nullptr) {
      return base::unexpected(Error{"Failed to get channels"});
    }
  }
  // The library writes a dictionary of the subscribed channels here, created for the caller as
  // the call's name says; nothing reads it, so it goes at once.
  CFMutableDictionaryRef subscribed = nullptr;
  AutoCFRelease<IOReportSubscriptionRef> subscription(
      IOReportCreateSubscription(nullptr, channels.get(), &subscribed, 0, nullptr));
  // Wrapped before the subscription is checked, so the dictionary is released on the failure path
  // too.
  const AutoCFRelease<CFMutableDictionaryRef> subscribed_owner(subscribed);
  if (!subscription) return base::unexpected(Error{"Failed to create subscription"});
  return IOReport(std::move(subscription), std::move(channels));
}

IOReport::IOReport(AutoCFRelease<IOReportSubscriptionRef> subscription,
                   AutoCFRelease<CFMutableDictionaryRef> channels)
    : subscription_(std::move(subscription)), channels_(std::move(channels)) {}

IOReport::RawSample IOReport::take_raw_sample() const {
  RawSample raw{
      .sample = AutoCFRelease<CFDictionaryRef>(
          IOReportCreateSamples(subscription_.get(), channels_.get(), nullptr)),
      .taken = std::chrono::steady_clock::now(),
  };
  return raw;
}

base::Result<std::vector<IOReportSample>, Error> IOReport::get_samples(std::uint64_t duration_ms,
                                                                        std::size_t count) {
  // Example: count 0 becomes 1 and count 50 becomes 32; duration 1000 with count 4 gives four
  // sleeps of 250 ms.
  const std::size_t n = count == 0 ? 1 : std::min(count, kMaxSamples);
  // Integer division, so 10 ms over 4 samples sleeps 2 ms each and the call runs a little short.
  const std::chrono::milliseconds step(duration_ms / n);
  const base::unexpected<Error> no_sample(Error{"Failed to get samples"});

  // Taken out whatever happens: after a failure the next call starts from a fresh raw sample.
  RawSample prev = previous_ ? std::move(*previous_) : take_raw_sample();
  previous_.reset();
  // previous_ is already empty, so the next call starts from a fresh raw sample.
  if (!prev.sample) return no_sample;

  std::vector<IOReportSample> samples;
  samples.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::this_thread::sleep_for(step);
    RawSample cur = take_raw_sample();
    if (!cur.sample) return no_sample;
    AutoCFRelease<CFDictionaryRef> delta(
        IOReportCreateSamplesDelta(prev.sample.get(), cur.sample.get(), nullptr));
    if (!delta) return no_sample;
    // The older raw dictionary is no longer needed once its delta exists; only its timestamp is
    // read below.
    prev.sample.reset();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(cur.taken - prev.taken);
    // A gap under one millisecond is reported as 1, keeping interval_ms nonzero for callers that
    // divide by it.
    const auto interval = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 1));
    samples.push_back(IOReportSample{IOReportIterator(std::move(delta)), interval});
    // cur becomes the start of the next delta.
    prev = std::move(cur);
  }
  // Only reached when every delta succeeded; an early return leaves previous_ empty.
  previous_ = std::move(prev);
  return samples;
}

}  // namespace mac_gpu
