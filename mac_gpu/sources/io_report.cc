#include "mac_gpu/sources/io_report.h"

#include <algorithm>
#include <thread>

#include "mac_gpu/sources/cf_text.h"

namespace mac_gpu {
namespace {

constexpr std::size_t kMaxSamples = 32;

AutoCFRelease<CFMutableDictionaryRef> mutable_copy(CFDictionaryRef source) {
  return AutoCFRelease<CFMutableDictionaryRef>(
      CFDictionaryCreateMutableCopy(kCFAllocatorDefault, CFDictionaryGetCount(source), source));
}

AutoCFRelease<CFMutableDictionaryRef> describe_channels(
    std::span<const ChannelSpec> channel_specs) {
  std::vector<AutoCFRelease<CFMutableDictionaryRef>> descriptions;
  for (const ChannelSpec& wanted : channel_specs) {
    const AutoCFRelease<CFStringRef> group = cfstr_no_copy(wanted.group);
    const AutoCFRelease<CFStringRef> subgroup =
        wanted.subgroup ? cfstr_no_copy(*wanted.subgroup) : AutoCFRelease<CFStringRef>();
    descriptions.emplace_back(IOReportCopyChannelsInGroup(group.get(), subgroup.get(), 0, 0, 0));
  }
  for (std::size_t i = 1; i < descriptions.size(); ++i) {
    IOReportMergeChannels(descriptions.front().get(), descriptions[i].get(), nullptr);
  }
  return mutable_copy(descriptions.front().get());
}

}  // namespace

Result<IOReport> IOReport::create(std::span<const ChannelSpec> channel_specs) {
  AutoCFRelease<CFMutableDictionaryRef> channels;
  if (channel_specs.empty()) {
    const AutoCFRelease<CFDictionaryRef> all(IOReportCopyAllChannels(0, 0));
    channels = mutable_copy(all.get());
  } else {
    channels = describe_channels(channel_specs);
    if (CFDictionaryGetValue(channels.get(), CFSTR("IOReportChannels")) == nullptr) {
      return Error{"Failed to get channels"};
    }
  }
  CFMutableDictionaryRef subscribed_out = nullptr;
  AutoCFRelease<IOReportSubscriptionRef> subscription(
      IOReportCreateSubscription(nullptr, channels.get(), &subscribed_out, 0, nullptr));
  // Unused, but ours to release: the library creates it for the caller.
  const AutoCFRelease<CFMutableDictionaryRef> subscribed(subscribed_out);
  if (!subscription) return Error{"Failed to create subscription"};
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

std::vector<IOReportSample> IOReport::get_samples(std::uint64_t duration_ms, std::size_t count) {
  const std::size_t n = count == 0 ? 1 : std::min(count, kMaxSamples);
  const std::chrono::milliseconds step(duration_ms / n);

  RawSample prev = previous_ ? std::move(*previous_) : take_raw_sample();
  previous_.reset();

  std::vector<IOReportSample> samples;
  samples.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::this_thread::sleep_for(step);
    RawSample cur = take_raw_sample();
    AutoCFRelease<CFDictionaryRef> delta(
        IOReportCreateSamplesDelta(prev.sample.get(), cur.sample.get(), nullptr));
    prev.sample.reset();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(cur.taken - prev.taken);
    const auto interval = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 1));
    samples.push_back(IOReportSample{IOReportIterator(std::move(delta)), interval});
    prev = std::move(cur);
  }
  previous_ = std::move(prev);
  return samples;
}

}  // namespace mac_gpu
