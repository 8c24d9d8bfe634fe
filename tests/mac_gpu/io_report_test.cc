// IOReport sampling over the stand-in: how many samples and how long, chaining between calls,
// the channel texts and the residency lists.
#include "mac_gpu/sources/io_report.h"

#include <MacSystemStandIn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mac_gpu/internal_failure.h"
#include "soc_description_file.h"

namespace mac_gpu {
namespace {


// The one group-and-subgroup pair that the GPU measurement subscribes to; subscribe() uses it when
// a test names no other.
const std::vector<WantedChannel> kGpuChannels = {{"GPU Stats", "GPU Performance States"}};

// Turns a failed Result into a thrown std::runtime_error that carries the error text, so gtest
// fails the test with that text and the tests need not check each Result themselves.
IOReport subscribe(const std::vector<WantedChannel>& wanted = kGpuChannels) {
  base::Result<IOReport, Error> report = IOReport::create(wanted);
  if (!report) throw std::runtime_error(report.error().text);
  return std::move(report).value();
}

// Unwraps get_samples the same way; the caller's report is reused, so successive calls continue
// its sampling chain.
std::vector<IOReportSample> take(IOReport& report, std::uint64_t duration_ms, std::size_t count) {
  base::Result<std::vector<IOReportSample>, Error> samples =
      report.get_samples(duration_ms, count);
  if (!samples) throw std::runtime_error(samples.error().text);
  return std::move(samples).value();
}

// Calls next() until it comes back empty and moves each item out, so the iterator is used up
// afterwards.
std::vector<IOReportItem> items_of(IOReportIterator& iterator) {
  std::vector<IOReportItem> items;
  while (auto item = iterator.next()) items.push_back(std::move(*item));
  return items;
}

// Adds up the residency of every state over every channel of one sample, which gives how much time
// a delta covers.
std::int64_t total_residency(IOReportIterator& iterator) {
  std::int64_t total = 0;
  for (const IOReportItem& item : items_of(iterator)) {
    for (const Residency& state : cfio_get_residencies(item.item)) total += state.residency;
  }
  return total;
}

TEST(IOReportSampling, CountAndStepFollowTheRules) {
  const SocDescriptionFile description(kSampleDescription);
  IOReport report = subscribe();
  struct Case {
    std::uint64_t duration_ms;
    std::size_t count;
    std::size_t samples;
    std::uint64_t step_ms;
  };
  // Each case is duration, requested count, expected sample count and sleep per step: count 0
  // still gives one 40 ms sample, 100 over 4 gives 25 ms steps, 100 requested over 64 ms yields 32
  // samples 2 ms apart, and 3 over 4 rounds down to a 0 ms step.
  for (const Case& c :
       {Case{40, 0, 1, 40}, Case{100, 4, 4, 25}, Case{64, 100, 32, 2}, Case{3, 4, 4, 0}}) {
    const std::vector<IOReportSample> samples = take(report, c.duration_ms, c.count);
    ASSERT_EQ(samples.size(), c.samples) << "count " << c.count;
    for (const IOReportSample& sample : samples) {
      // Each interval holds at least its sleep; under 1 ms it is reported as 1.
      EXPECT_GE(sample.interval_ms, std::max<std::uint64_t>(c.step_ms, 1)) << "count " << c.count;
    }
  }
}

TEST(IOReportSampling, OnlyTheFirstCallTakesAnExtraRawSample) {
  const SocDescriptionFile description(kSampleDescription);
  IOReport report = subscribe();
  // The raw sample count covers the whole mac_system_standin, so only the difference from this
  // starting value is checked.
  const std::uint64_t before = mac_system_standin::raw_sample_count();
  (void)take(report, 0, 4);
  // With no chain yet, four deltas need five raw samples.
  EXPECT_EQ(mac_system_standin::raw_sample_count() - before, 5U);
  (void)take(report, 0, 4);
  // The second call starts from the last raw sample of the first, so four more deltas cost only
  // four more raw samples, nine in all.
  EXPECT_EQ(mac_system_standin::raw_sample_count() - before, 9U);
}

TEST(IOReportSampling, SecondCallReachesBackToTheEndOfTheFirst) {
  const SocDescriptionFile description(kSampleDescription);
  IOReport report = subscribe();
  (void)take(report, 10, 1);
  // This sleep falls between the two calls, outside any requested step.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // Two samples over 10 ms make a 5 ms step; the first delta spans the 60 ms gap plus that step,
  // so it lasts at least 65 ms.
  std::vector<IOReportSample> samples = take(report, 10, 2);
  ASSERT_EQ(samples.size(), 2U);
  // The gap between the calls falls into the first delta, in time and in residency (ns here).
  EXPECT_GE(samples[0].interval_ms, 65U);
  // 64,000,000 ns is 64 ms, just under the 65 ms time bound checked above.
  EXPECT_GE(total_residency(samples[0].iterator), 64'000'000);
}

TEST(IOReportSampling, ResidenciesFollowTheStatesWeights) {
  const SocDescriptionFile description(kSampleDescription);
  IOReport report = subscribe();
  std::vector<IOReportSample> samples = take(report, 20, 1);
  // The one wanted pair matches the single channel of the sample description, so exactly one item
  // comes back.
  const std::vector<IOReportItem> items = items_of(samples[0].iterator);
  ASSERT_EQ(items.size(), 1U);
  const std::vector<Residency> states = cfio_get_residencies(items[0].item);
  // States come back in description order, OFF, IDLE, P1, P2, with weights 50, 30, 10 and 10.
  ASSERT_EQ(states.size(), 4U);
  EXPECT_EQ(states[0].name, "OFF");
  EXPECT_EQ(states[3].name, "P2");
  // Equal weights give equal residencies; the others are in proportion to within a unit.
  EXPECT_EQ(states[2].residency, states[3].residency);
  // OFF against P1 is 50 to 10, so five times; a tolerance of 5 allows one unit of rounding in P1
  // multiplied by five, and IDLE at 30 to 10 gets 3 the same way.
  EXPECT_NEAR(static_cast<double>(states[0].residency),
              5.0 * static_cast<double>(states[2].residency), 5.0);
  EXPECT_NEAR(static_cast<double>(states[1].residency),
              3.0 * static_cast<double>(states[2].residency), 3.0);
}

TEST(IOReportSampling, ChannelTextsAndResidencyLists) {
  // A 128-byte state name sits in a channel of its own group, so the others read normally.
  const std::string long_name(128, 's');
  const SocDescriptionFile description(R"({ "channels": [
    { "group": "G", "subgroup": "S", "channel": "trimmed", "unit": " \t24Mticks\u00a0 ", "states": [] },
    { "group": "G", "channel": "no subgroup, no unit, no states" },
    { "group": "G", "subgroup": "S2", "channel": "merged in" },
    { "group": "Long", "channel": "long name", "states": [ { "name": ")" +
                                       long_name + R"(", "weight": 1 } ] }
  ] })");

  // A wanted entry without a subgroup takes every channel of the group whatever its subgroup, here
  // S, none and S2, in description order.
  IOReport report = subscribe({{"G", std::nullopt}});
  std::vector<IOReportSample> samples = take(report, 0, 1);
  const std::vector<IOReportItem> items = items_of(samples[0].iterator);
  ASSERT_EQ(items.size(), 3U);
  EXPECT_EQ(items[0].group, "G");
  EXPECT_EQ(items[0].subgroup, "S");
  // Spaces, the tab and the non-breaking space are cut from both ends of the unit.
  EXPECT_EQ(items[0].unit, "24Mticks");
  // A missing subgroup or unit reads as an empty string and causes no failure.
  EXPECT_EQ(items[1].subgroup, "");
  EXPECT_EQ(items[1].unit, "");
  EXPECT_EQ(items[2].channel, "merged in");
  // A state channel with no states, and a channel that is not a state channel at all.
  EXPECT_TRUE(cfio_get_residencies(items[0].item).empty());
  EXPECT_TRUE(cfio_get_residencies(items[1].item).empty());

  IOReport long_names = subscribe({{"Long", std::nullopt}});
  std::vector<IOReportSample> long_samples = take(long_names, 0, 1);
  const std::vector<IOReportItem> long_items = items_of(long_samples[0].iterator);
  ASSERT_EQ(long_items.size(), 1U);
  // cfio_get_residencies throws InternalFailure instead of returning an error; ADD_FAILURE fails
  // the test if it returns normally.
  try {
    (void)cfio_get_residencies(long_items[0].item);
    ADD_FAILURE() << "a 128-byte state name was converted";
  } catch (const InternalFailure& failure) {
    EXPECT_STREQ(failure.what(), "Failed to convert CFString to CString");
  }
}

TEST(IOReportSampling, WantedGroupsAreMergedInOrder) {
  const SocDescriptionFile description(R"({ "channels": [
    { "group": "A", "channel": "a1" }, { "group": "B", "subgroup": "x", "channel": "b1" },
    { "group": "B", "subgroup": "y", "channel": "b2" }, { "group": "A", "channel": "a2" } ] })");
  // Items follow the order of the wanted list, not the description: B's subgroup y first, then A's
  // channels in description order. Missing adds nothing here, and next to groups that exist it
  // does not fail the subscription the way it does when it stands alone below.
  IOReport report = subscribe({{"B", "y"}, {"Missing", std::nullopt}, {"A", std::nullopt}});
  std::vector<IOReportSample> samples = take(report, 0, 1);
  std::vector<std::string> names;
  for (const IOReportItem& item : items_of(samples[0].iterator)) names.push_back(item.channel);
  EXPECT_EQ(names, (std::vector<std::string>{"b2", "a1", "a2"}));
}

TEST(IOReportSampling, SubscriptionFailures) {
  {
    const SocDescriptionFile description(kSampleDescription);
    const base::Result<IOReport, Error> missing =
        IOReport::create(std::vector<WantedChannel>{{"No Such Group", std::nullopt}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text, "Failed to get channels");
    // Without wanted groups every channel is subscribed.
    EXPECT_TRUE(IOReport::create({}));
  }
  // Without a description there are no channels at all.
  forget_soc_description();
  const base::Result<IOReport, Error> gpu = IOReport::create(kGpuChannels);
  ASSERT_FALSE(gpu);
  EXPECT_EQ(gpu.error().text, "Failed to get channels");
  // With no description, listing every channel still gets past the channel step, and it is the
  // subscription that fails, so the text differs from the wanted-group case above.
  const base::Result<IOReport, Error> all = IOReport::create({});
  ASSERT_FALSE(all);
  EXPECT_EQ(all.error().text, "Failed to create subscription");
}

TEST(IOReportSampling, NullFromIOReportIsAnErrorNotACrash) {
  struct Case {
    const char* function;
    bool wanted_groups;
    const char* subscribe_error;  // nullptr: subscribing works and sampling fails
  };
  // Each row makes one IOReport function return NULL. IOReportCopyAllChannels is only reached
  // without wanted groups and IOReportCopyChannelsInGroup only with them; a NULL from the sample
  // or delta function lets subscribing succeed and makes sampling fail.
  const Case cases[] = {
      {"IOReportCopyAllChannels", false, "Failed to get channels"},
      {"IOReportCopyChannelsInGroup", true, "Failed to get channels"},
      {"IOReportCreateSubscription", true, "Failed to create subscription"},
      {"IOReportCreateSubscription", false, "Failed to create subscription"},
      {"IOReportCreateSamples", true, nullptr},
      {"IOReportCreateSamplesDelta", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    // with_null_result keeps the sample description, so every function except the named one
    // behaves normally.
    const SocDescriptionFile description(with_null_result(c.function));
    base::Result<IOReport, Error> report =
        IOReport::create(c.wanted_groups ? kGpuChannels : std::vector<WantedChannel>{});
    if (c.subscribe_error != nullptr) {
      ASSERT_FALSE(report);
      EXPECT_EQ(report.error().text, c.subscribe_error);
      continue;
    }
    ASSERT_TRUE(report) << report.error().text;
    // Both a single sample and a request for four must fail with the same text.
    for (const std::size_t count : {std::size_t{1}, std::size_t{4}}) {
      const base::Result<std::vector<IOReportSample>, Error> samples =
          report.value().get_samples(0, count);
      ASSERT_FALSE(samples);
      EXPECT_EQ(samples.error().text, "Failed to get samples");
    }
  }
}

TEST(IOReportIterator, ANullSampleIsAnInternalFailure) {
  // An empty AutoCFRelease holds a null dictionary, and the constructor throws on it instead of
  // building an iterator.
  EXPECT_THROW(IOReportIterator(AutoCFRelease<CFDictionaryRef>()), InternalFailure);
}

TEST(IOReportSampling, AFailedSampleRestartsTheChain) {
  // Held in an optional so that emplace can swap descriptions in the middle of the test; emplace
  // destroys the old one first, and its destructor unsets the variable and deletes its folder
  // before the new one sets the variable again.
  std::optional<SocDescriptionFile> description(std::in_place,
                                                with_null_result("IOReportCreateSamplesDelta"));
  IOReport report = subscribe();
  const std::uint64_t before = mac_system_standin::raw_sample_count();
  ASSERT_FALSE(report.get_samples(0, 4));
  // The first raw sample and the one after the first sleep; then the chain is dropped.
  EXPECT_EQ(mac_system_standin::raw_sample_count() - before, 2U);

  description.emplace(kSampleDescription);
  // The failed call left no chain, so this one sample again takes two raw samples, bringing the
  // total to four; with a surviving chain it would have taken one.
  std::vector<IOReportSample> samples = take(report, 0, 1);
  EXPECT_EQ(mac_system_standin::raw_sample_count() - before, 4U);
  EXPECT_EQ(items_of(samples[0].iterator).size(), 1U);
}

}  // namespace
}  // namespace mac_gpu
