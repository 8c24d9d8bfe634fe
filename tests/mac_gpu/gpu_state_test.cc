// The performance-state computation and the four-sample average, on the worked examples.
#include "mac_gpu/metrics/gpu_state.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "mac_gpu/internal_failure.h"

namespace mac_gpu {
namespace {

const std::vector<std::uint32_t> kFreqs = {0, 400, 800};

struct Computed {
  const char* label;
  std::vector<Residency> residencies;
  std::uint32_t freq;
  float usage;
};

TEST(GpuState, WeighsActiveStatesByTheTableFromItsSecondEntry) {
  const std::vector<Computed> cases = {
      {"worked example", {{"OFF", 50}, {"IDLE", 30}, {"P1", 10}, {"P2", 10}}, 600, 0.15F},
      {"all off", {{"OFF", 100}, {"P1", 0}, {"P2", 0}}, 0, 0.0F},
      {"three entries are enough", {{"OFF", 0}, {"P1", 0}, {"P2", 10}}, 800, 1.0F},
      // A third active state counts as busy time but gets no frequency weight: average
      // 400 × 1/4 + 800 × 2/4 = 500, busy half the time.
      {"active states beyond the table",
       {{"IDLE", 4}, {"P1", 1}, {"P2", 2}, {"P3", 1}},
       500,
       0.3125F},
      // An average of 100 is lifted to the lowest frequency for the usage: 400 × 1 / 800.
      {"floor at the lowest frequency", {{"DOWN", 0}, {"P1", 1}, {"P2", 0}, {"P3", 3}}, 100, 0.5F},
      {"nothing measured", {{"OFF", 0}, {"P1", 0}, {"P2", 0}}, 0, 0.0F},
      // Names are compared exactly: "idle" is an active state.
      {"case-sensitive names", {{"idle", 10}, {"P1", 10}, {"P2", 0}}, 600, 0.75F},
  };
  for (const Computed& c : cases) {
    const GpuState state = calc_freq(c.residencies, kFreqs);
    EXPECT_EQ(state.freq, c.freq) << c.label;
    EXPECT_FLOAT_EQ(state.usage, c.usage) << c.label;
  }
}

TEST(GpuState, AbortsOnDataThatBreaksTheComputation) {
  struct Broken {
    const char* label;
    std::vector<Residency> residencies;
    std::vector<std::uint32_t> freqs;
    std::string text;  // empty: any text
  };
  const std::vector<Broken> cases = {
      {"two entries for two frequencies",
       {{"OFF", 1}, {"P1", 1}},
       kFreqs,
       "cacl_freq invalid data: 2 vs 2"},
      {"no residencies", {}, kFreqs, "cacl_freq invalid data: 0 vs 2"},
      {"empty table", {{"P1", 1}}, {}, ""},
      {"only the unused first frequency", {{"P1", 1}}, {0}, ""},
      {"all states idle", {{"OFF", 10}, {"IDLE", 10}, {"DOWN", 10}}, kFreqs, ""},
      // offset 2, and entry 3 does not exist.
      {"too few states after the first active one",
       {{"OFF", 10}, {"IDLE", 10}, {"P1", 5}},
       kFreqs,
       ""},
  };
  for (const Broken& c : cases) {
    try {
      (void)calc_freq(c.residencies, c.freqs);
      ADD_FAILURE() << c.label << ": no internal failure";
    } catch (const InternalFailure& failure) {
      if (!c.text.empty()) {
        EXPECT_EQ(std::string(failure.what()), c.text) << c.label;
      }
    }
  }
}

TEST(GpuState, FrequencyConversionTruncates) {
  // 400 × 1/3 + 800 × 2/3 = 666.67 MHz.
  const GpuState state =
      calc_freq(std::vector<Residency>{{"OFF", 0}, {"P1", 1}, {"P2", 2}}, kFreqs);
  EXPECT_EQ(state.freq, 666U);
}

TEST(GpuState, AveragesFourSamples) {
  const std::array<GpuState, 4> states{GpuState{600, 0.1F}, GpuState{600, 0.2F},
                                       GpuState{601, 0.3F}, GpuState{601, 0.4F}};
  const GpuState average = average_gpu_states(states);
  EXPECT_EQ(average.freq, 600U);
  EXPECT_FLOAT_EQ(average.usage, 0.25F);

  // The sum wraps at 2^32 rather than saturating.
  const std::array<GpuState, 4> huge{GpuState{0xFFFFFFFFU, 0}, GpuState{1, 0}, GpuState{4, 0},
                                     GpuState{4, 0}};
  EXPECT_EQ(average_gpu_states(huge).freq, 2U);
}

}  // namespace
}  // namespace mac_gpu
