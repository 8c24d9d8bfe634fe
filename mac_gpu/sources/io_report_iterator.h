// The channels of one IOReport delta sample, and the residencies of a state channel.
#pragma once

#include <AutoCFRelease.h>
#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mac_gpu {

// One channel of a delta sample. Each text is empty when the channel has none; `unit` is trimmed
// of white space. `item` is borrowed from the sample: valid only while its iterator lives.
struct IOReportItem {
  std::string group;
  std::string subgroup;
  std::string channel;
  std::string unit;
  CFDictionaryRef item = nullptr;
};

// Owns one delta sample and walks its "IOReportChannels" array.
class IOReportIterator {
 public:
  // A NULL sample, or one without an "IOReportChannels" array, is an internal failure.
  explicit IOReportIterator(AutoCFRelease<CFDictionaryRef> sample);

  // The next channel, or nothing at the end.
  [[nodiscard]] std::optional<IOReportItem> next();

 private:
  AutoCFRelease<CFDictionaryRef> sample_;
  CFIndex index_ = 0;
  CFArrayRef items_ = nullptr;  // borrowed from sample_
  CFIndex item_count_ = 0;
};

// One state of a state channel. Residencies are in IOReport's units; only ratios between the
// entries of one list mean anything.
struct Residency {
  std::string name;
  std::int64_t residency = 0;
};

// The states of a channel in its own order; empty for a channel without states.
[[nodiscard]] std::vector<Residency> cfio_get_residencies(CFDictionaryRef item);

}  // namespace mac_gpu
