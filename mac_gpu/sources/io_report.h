// A subscription to IOReport channels, sampled in delta samples.
//
// Raw samples chain across calls of get_samples: each call starts its first delta at the last raw
// sample of the call before, so the time between calls falls into that first delta and nothing
// is lost. Used by one thread at a time.
#pragma once

#include <AutoCFRelease.h>
#include <CoreFoundation/CoreFoundation.h>
#include <IOReport/IOReport.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "mac_gpu/error.h"
#include "mac_gpu/sources/io_report_iterator.h"

namespace mac_gpu {

// The channels of one group, or of one subgroup of it.
struct WantedChannel {
  std::string group;
  std::optional<std::string> subgroup;
};

struct IOReportSample {
  IOReportIterator iterator;
  std::uint64_t interval_ms = 0;  // at least 1
};

class IOReport {
 public:
  // Subscribes to the channels of every requested group (every channel when there are none).
  // Errors: "Failed to get channels" (IOReport gave no description, or one without channels),
  // "Failed to create subscription".
  [[nodiscard]] static base::Result<IOReport, Error> create(
      std::span<const WantedChannel> wanted_channels);

  // min(count, 32) delta samples (one when count is 0), oldest first, each after a sleep of
  // duration_ms / n milliseconds. Blocks for about duration_ms. Error "Failed to get samples"
  // when IOReport gives no raw or delta sample; the chain of raw samples then starts afresh.
  [[nodiscard]] base::Result<std::vector<IOReportSample>, Error> get_samples(
      std::uint64_t duration_ms, std::size_t count);

 private:
  struct RawSample {
    AutoCFRelease<CFDictionaryRef> sample;
    std::chrono::steady_clock::time_point taken;
  };

  IOReport(AutoCFRelease<IOReportSubscriptionRef> subscription,
           AutoCFRelease<CFMutableDictionaryRef> channels);

  // A sample whose dictionary is NULL when IOReport gave none.
  [[nodiscard]] RawSample take_raw_sample() const;

  // Declared in this order so that destruction releases the channels, then the subscription,
  // then the last raw sample.
  std::optional<RawSample> previous_;
  AutoCFRelease<IOReportSubscriptionRef> subscription_;
  AutoCFRelease<CFMutableDictionaryRef> channels_;
};

}  // namespace mac_gpu
