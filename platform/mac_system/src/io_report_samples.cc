// Linux stand-in for the private IOReport library: raw samples and the deltas between them.
//
// A raw sample's residency of state i is the share weight_i / Σweights of the nanoseconds on the
// monotonic clock since its epoch, so a delta's residencies grow by d × weight_i / Σweights over
// an interval of d nanoseconds (to within one unit each), and states of equal weight get equal
// residencies in every delta.
#include <IOReport/IOReport.h>
#include <MacSystemStandIn.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "cf_helpers.h"
#include "io_report_channels.h"
#include "object.h"
#include "soc_description.h"

namespace mac_system_standin {
namespace {

// Counts the calls of IOReportCreateSamples that got past their checks and the null_results
// switch; raw_sample_count reads it, and relaxed order suffices because nothing else is published
// with it.
std::atomic<std::uint64_t> raw_samples{0};

// ⌊t × weight / sum⌋ without overflow: t / sum × weight ≤ t, and (t mod sum) × weight stays
// below sum², which the description keeps under 2^62.
std::int64_t share(std::int64_t t, std::int64_t weight, std::int64_t sum) {
  // Weights that are all zero give a zero sum, and then every state's residency stays 0 instead of
  // dividing by zero.
  if (sum == 0) return 0;
  // Splitting t into t / sum whole shares and a remainder gives the same floor as t × weight /
  // sum: t = 10, weight = 1, sum = 3 gives 3 × 1 + (1 × 1) / 3 = 3.
  return t / sum * weight + t % sum * weight / sum;
}

// A copy of `channel` without its states, for a sample or delta to add its residencies to.
AutoCFRelease<CFMutableDictionaryRef> copy_names(CFDictionaryRef channel) {
  // Only the five naming keys are copied, each only when present, so StateWeights never reaches a
  // sample and the caller sets StateResidencies itself.
  auto copy = make_mutable_dictionary();
  for (const char* key :
       {kGroupKey, kSubGroupKey, kChannelNameKey, kUnitLabelKey, kStateNamesKey}) {
    if (const CFTypeRef value = CFDictionaryGetValue(channel, key_string(key))) {
      CFDictionarySetValue(copy.get(), key_string(key), value);
    }
  }
  return copy;
}

AutoCFRelease<CFArrayRef> number_array(const std::vector<std::int64_t>& values) {
  // claims owns each CFNumber until the function returns, while the raw pointers in numbers are
  // passed to make_array.
  std::vector<AutoCFRelease<CFNumberRef>> claims;
  std::vector<CFTypeRef> numbers;
  for (const std::int64_t value : values)
    numbers.push_back(claims.emplace_back(make_int64(value)).get());
  return make_array(numbers);
}

std::vector<std::int64_t> numbers_of(CFArrayRef array) {
  std::vector<std::int64_t> values;
  // A missing array reads as no values, which IOReportCreateSamplesDelta then compares in length
  // with the later sample's.
  if (array == nullptr) return values;
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
    values.push_back(to_int64(CFArrayGetValueAtIndex(array, i)));
  return values;
}

CFDictionaryRef wrap_channels(const std::vector<AutoCFRelease<CFMutableDictionaryRef>>& channels) {
  std::vector<CFTypeRef> values;
  for (const auto& channel : channels) values.push_back(channel.get());
  auto sample = make_mutable_dictionary();
  CFDictionarySetValue(sample.get(), key_string(kChannelsKey), make_array(values).get());
  return sample.release();
}

}  // namespace

std::uint64_t raw_sample_count() { return raw_samples.load(std::memory_order_relaxed); }

}  // namespace mac_system_standin

using mac_system_standin::channels_of;
using mac_system_standin::get_array;
using mac_system_standin::key_string;

CFDictionaryRef IOReportCreateSamples(IOReportSubscriptionRef subscription,
                                      CFMutableDictionaryRef channels, CFTypeRef /*unused*/) {
  if (subscription == nullptr ||
      CFGetTypeID(subscription) != cf_standin::kIOReportSubscriptionTypeID) {
    cf_standin::Fault("IOReportCreateSamples without a subscription");
  }
  // The argument checks run before the null_results switch, so bad arguments are reported even
  // when NULL is configured.
  const CFArrayRef described = channels_of(channels);
  if (described == nullptr) cf_standin::Fault("IOReportCreateSamples without channels");
  if (mac_system_standin::returns_null("IOReportCreateSamples")) return nullptr;
  // Counted only once a dictionary will be returned, so the count matches the non-null samples.
  mac_system_standin::raw_samples.fetch_add(1, std::memory_order_relaxed);
  // One clock reading serves every channel, so a delta over two samples spans the same interval d
  // for all channels.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  std::vector<AutoCFRelease<CFMutableDictionaryRef>> sampled;
  // Output channels keep the order of the described array, which lets IOReportCreateSamplesDelta
  // pair them by index.
  for (CFIndex i = 0; i < CFArrayGetCount(described); ++i) {
    const auto channel = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(described, i));
    auto& copy = sampled.emplace_back(mac_system_standin::copy_names(channel));
    const CFArrayRef weight_array = get_array(channel, mac_system_standin::kStateWeightsKey);
    // A channel without weights stays in the sample with its names only, so indexes still line up
    // between samples.
    if (weight_array == nullptr) continue;
    const std::vector<std::int64_t> weights = mac_system_standin::numbers_of(weight_array);
    std::int64_t sum = 0;
    for (const std::int64_t weight : weights) sum += weight;
    std::vector<std::int64_t> residencies;
    for (const std::int64_t weight : weights)
      residencies.push_back(mac_system_standin::share(now, weight, sum));
    CFDictionarySetValue(copy.get(), key_string(mac_system_standin::kStateResidenciesKey),
                         mac_system_standin::number_array(residencies).get());
  }
  return mac_system_standin::wrap_channels(sampled);
}

CFDictionaryRef IOReportCreateSamplesDelta(CFDictionaryRef earlier, CFDictionaryRef later,
                                           CFTypeRef /*unused*/) {
  const CFArrayRef before = channels_of(earlier);
  const CFArrayRef after = channels_of(later);
  // Channels are paired by position, so both samples must hold the same number of them.
  if (before == nullptr || after == nullptr || CFArrayGetCount(before) != CFArrayGetCount(after)) {
    cf_standin::Fault("IOReportCreateSamplesDelta with samples of different subscriptions");
  }
  if (mac_system_standin::returns_null("IOReportCreateSamplesDelta")) return nullptr;
  std::vector<AutoCFRelease<CFMutableDictionaryRef>> deltas;
  for (CFIndex i = 0; i < CFArrayGetCount(after); ++i) {
    const auto old_channel = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(before, i));
    const auto new_channel = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(after, i));
    auto& delta = deltas.emplace_back(mac_system_standin::copy_names(new_channel));
    const CFArrayRef new_array = get_array(new_channel, mac_system_standin::kStateResidenciesKey);
    // A channel with no residencies in the later sample gets names only in the delta.
    if (new_array == nullptr) continue;
    // An earlier channel without residencies reads as an empty list, which passes the length check
    // only if the later list is empty too.
    const std::vector<std::int64_t> old_values = mac_system_standin::numbers_of(
        get_array(old_channel, mac_system_standin::kStateResidenciesKey));
    std::vector<std::int64_t> values = mac_system_standin::numbers_of(new_array);
    if (old_values.size() != values.size()) {
      cf_standin::Fault("IOReportCreateSamplesDelta with samples of different subscriptions");
    }
    // Each state's delta is later minus earlier: with weights 1 and 3 and 1000 ns between samples,
    // the two values grow by about 250 and 750.
    for (std::size_t k = 0; k < values.size(); ++k) values[k] -= old_values[k];
    CFDictionarySetValue(delta.get(), key_string(mac_system_standin::kStateResidenciesKey),
                         mac_system_standin::number_array(values).get());
  }
  return mac_system_standin::wrap_channels(deltas);
}
