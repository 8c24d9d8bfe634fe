// Whole measurements over the stand-ins: the sample description, no description, a broken one,
// and memory figures against /proc/meminfo.
#include "mac_gpu/metrics/sampler.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mac_gpu/internal_failure.h"
#include "mac_gpu/sources/libc_ram.h"
#include "soc_description_file.h"

namespace mac_gpu {
namespace {


// MemTotal and MemTotal − MemAvailable, in bytes.
std::pair<std::uint64_t, std::uint64_t> proc_meminfo() {
  // Lines read "Key: value kB". A missing file or field leaves its value at 0, so a missing
  // MemAvailable makes used equal to total, and a missing file fails the ASSERT_GT in the caller.
  std::ifstream file("/proc/meminfo");
  std::uint64_t total = 0;
  std::uint64_t available = 0;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string key;
    std::uint64_t kib = 0;
    // Extraction stops before the unit; the values are KiB, hence the multiplication by 1024.
    fields >> key >> kib;
    if (key == "MemTotal:") total = kib * 1024;
    if (key == "MemAvailable:") available = kib * 1024;
  }
  return {total, total - available};
}

// Memory in use moves between two readings; a few percent of the machine or 64 MiB is plenty.
void expect_memory_matches(std::uint64_t total, std::uint64_t used) {
  // /proc/meminfo is read after the measurement, so the two figures come from slightly different
  // moments.
  const auto [meminfo_total, meminfo_used] = proc_meminfo();
  ASSERT_GT(meminfo_total, 0U);
  EXPECT_EQ(total, meminfo_total);
  // The larger of 64 MiB and 3 % of the total: on 16 GiB that is about 491 MiB, while on 1 GiB 3 %
  // is about 31 MiB, so 64 MiB applies.
  const double tolerance = std::max(64.0 * 1024 * 1024, 0.03 * static_cast<double>(meminfo_total));
  EXPECT_NEAR(static_cast<double>(used), static_cast<double>(meminfo_used), tolerance);
}

TEST(Sampler, MeasuresTheSampleDescription) {
  const SocDescriptionFile description(kSampleDescription);
  base::Result<Sampler, Error> sampler = Sampler::create();
  ASSERT_TRUE(sampler) << sampler.error().text;
  const base::Result<Metrics, Error> metrics = sampler.value().get_metrics(100);
  ASSERT_TRUE(metrics) << metrics.error().text;
  // P1 and P2 have equal weights, so every sample averages to exactly 600 MHz; the busy share is
  // 20 % to within a few nanoseconds of 25 ms.
  EXPECT_EQ(metrics.value().gpu_freq, 600U);
  EXPECT_NEAR(metrics.value().gpu_usage, 0.15, 1e-4);
  expect_memory_matches(metrics.value().ram_total, metrics.value().ram_usage);
}

TEST(Sampler, SamplersOnSeveralThreadsShareNothing) {
  const SocDescriptionFile description(kSampleDescription);
  // Zero-initialised so that a thread whose create or get_metrics failed leaves 0, which then
  // shows as a mismatch with 600; the lambdas themselves return silently on failure.
  std::array<std::uint32_t, 4> freqs{};
  std::vector<std::thread> threads;
  for (std::uint32_t& freq : freqs) {
    // Each thread builds its own Sampler and writes only its own array slot, so the threads share
    // no written data.
    threads.emplace_back([&freq] {
      base::Result<Sampler, Error> sampler = Sampler::create();
      if (!sampler) return;
      const base::Result<Metrics, Error> metrics = sampler.value().get_metrics(20);
      if (metrics) freq = metrics.value().gpu_freq;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::uint32_t freq : freqs) EXPECT_EQ(freq, 600U);
  // After every thread's Sampler is destroyed, no IO object of the mac_system_standin is still
  // alive.
  EXPECT_EQ(mac_system_standin::live_io_object_count(), 0U);
}

TEST(Sampler, IdleGpuMeasuresZero) {
  // Only OFF has weight, so no time is spent at any frequency: frequency 0 and usage exactly 0.
  const SocDescriptionFile description(description_with_states(
      R"([ { "name": "OFF", "weight": 1 }, { "name": "P1", "weight": 0 }, { "name": "P2", "weight": 0 } ])"));
  base::Result<Sampler, Error> sampler = Sampler::create();
  ASSERT_TRUE(sampler) << sampler.error().text;
  const base::Result<Metrics, Error> metrics = sampler.value().get_metrics(8);
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics.value().gpu_freq, 0U);
  EXPECT_EQ(metrics.value().gpu_usage, 0.0F);
}

TEST(Sampler, WithoutGpuChannelsCannotBeCreated) {
  forget_soc_description();
  const base::Result<Sampler, Error> sampler = Sampler::create();
  ASSERT_FALSE(sampler);
  EXPECT_EQ(sampler.error().text, "Failed to get channels");
}

TEST(Sampler, BrokenDescriptionIsReportedAndIgnored) {
  // Each pair is a description text and a fragment that stderr must contain: bad JSON, a wrong
  // field type, a bad hex digit, an unknown field and a negative weight.
  const std::pair<const char*, const char*> cases[] = {
      {"{ \"channels\": [ ", "not valid JSON"},
      {R"({ "channels": [ { "group": 7 } ] })", "channels[0].group: expected a string"},
      {R"({ "registry": [ { "class": "AppleARMIODevice", "name": "pmgr", "properties": { "voltage-states9": { "hex": "0g" } } } ] })",
       "not a hex digit"},
      {R"({ "channels": [ { "group": "GPU Stats", "stats": [] } ] })", "unknown field \"stats\""},
      {R"({ "channels": [ { "group": "G", "states": [ { "name": "P1", "weight": -1 } ] } ] })",
       "channels[0].states[0].weight"},
  };
  for (const auto& [contents, message] : cases) {
    const SocDescriptionFile description(contents);
    testing::internal::CaptureStderr();
    const base::Result<Sampler, Error> sampler = Sampler::create();
    const std::string errors = testing::internal::GetCapturedStderr();
    // Every broken description ends the same way as having no channels; the detail and the file's
    // path go only to stderr.
    ASSERT_FALSE(sampler) << contents;
    EXPECT_EQ(sampler.error().text, "Failed to get channels") << contents;
    EXPECT_NE(errors.find(description.path()), std::string::npos) << errors;
    EXPECT_NE(errors.find(message), std::string::npos) << errors;
  }

  // Names of what is no regular file are refused unread: a FIFO would wait for a writer forever
  // (and with it the host's exit), /dev/zero would never end.
  const SocDescriptionFile beside("{}");
  // The FIFO is made in the description's temporary folder, so the destructor of beside removes
  // it.
  const std::filesystem::path folder = std::filesystem::path(beside.path()).parent_path();
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  // A missing path, a FIFO, a directory and a device must each be refused with the same "cannot
  // read the file" message.
  const std::string unreadable[] = {"/nonexistent/vexlo/soc.json", (folder / "fifo").string(), folder.string(),
                                    "/dev/zero"};
  for (const std::string& path : unreadable) {
    ::setenv(mac_system_standin::kSocDescriptionVariable, path.c_str(), 1);
    testing::internal::CaptureStderr();
    const base::Result<Sampler, Error> sampler = Sampler::create();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(sampler) << path;
    EXPECT_EQ(sampler.error().text, "Failed to get channels") << path;
    EXPECT_NE(errors.find(path + ": cannot read the file"), std::string::npos) << errors;
  }
  ::unsetenv(mac_system_standin::kSocDescriptionVariable);
}

TEST(Sampler, DataThatBreaksTheComputationAbortsTheMeasurement) {
  // Two states for the two frequencies after the first.
  const SocDescriptionFile description(description_with_states(
      R"([ { "name": "OFF", "weight": 1 }, { "name": "P1", "weight": 1 } ])"));
  // Creating the Sampler needs only the channels, so it succeeds; the mismatch between states and
  // frequencies only shows up in get_metrics.
  base::Result<Sampler, Error> sampler = Sampler::create();
  ASSERT_TRUE(sampler) << sampler.error().text;
  // The computation throws InternalFailure instead of returning an error Result; ADD_FAILURE fails
  // the test if it returns normally.
  try {
    (void)sampler.value().get_metrics(4);
    ADD_FAILURE() << "no internal failure";
  } catch (const InternalFailure& failure) {
    EXPECT_STREQ(failure.what(), "cacl_freq invalid data: 2 vs 2");
  }
}

TEST(Sampler, NullFromIOReportFailsTheMeasurement) {
  // Which step fails decides the message JavaScript gets.
  const std::pair<const char*, bool> cases[] = {
      {"IOReportCopyChannelsInGroup", true},
      {"IOReportCreateSubscription", true},
      {"IOReportCreateSamples", false},
      {"IOReportCreateSamplesDelta", false},
  };
  // Sampler::create subscribes with wanted groups, so IOReportCopyAllChannels is never reached and
  // is not listed. The first two functions fail creation, and the sample functions fail only the
  // measurement.
  for (const auto& [function, at_create] : cases) {
    SCOPED_TRACE(function);
    const SocDescriptionFile description(with_null_result(function));
    base::Result<Sampler, Error> sampler = Sampler::create();
    // !sampler is true exactly when creation failed, and that must match at_create.
    ASSERT_EQ(!sampler, at_create);
    if (at_create) continue;
    const base::Result<Metrics, Error> metrics = sampler.value().get_metrics(4);
    ASSERT_FALSE(metrics);
    EXPECT_EQ(metrics.error().text, "Failed to get samples");
  }
}

TEST(LibcRam, MatchesProcMeminfo) {
  const base::Result<RamFigures, Error> ram = libc_ram();
  ASSERT_TRUE(ram) << ram.error().text;
  expect_memory_matches(ram.value().total, ram.value().used);
}

TEST(LibcRam, GivesTheHostPortBack) {
  // Port rights held before the calls; each libc_ram call must give back the right it takes, so
  // three calls leave the count unchanged.
  const std::int64_t held = mac_system_standin::held_host_port_rights();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(libc_ram());
  EXPECT_EQ(mac_system_standin::held_host_port_rights(), held);
}

}  // namespace
}  // namespace mac_gpu
