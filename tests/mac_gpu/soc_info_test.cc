// The GPU frequency table from the I/O registry stand-in.
#include "mac_gpu/sources/soc_info.h"

#include <MacSystemStandIn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mac_gpu/internal_failure.h"
#include "soc_description_file.h"

namespace mac_gpu {
namespace {


// Wraps entry texts in a description that has a registry and no channels.
std::string registry(const std::string& entries) {
  return R"({ "registry": [ )" + entries + " ] }";
}

// One AppleARMIODevice entry whose voltage-states9 property holds the given hex text; the name
// defaults to pmgr.
std::string pmgr(const std::string& hex, const std::string& name = "pmgr") {
  return R"({ "class": "AppleARMIODevice", "name": ")" + name +
         R"(", "properties": { "voltage-states9": { "hex": ")" + hex + R"(" } } })";
}

TEST(SocInfo, ReadsTheFrequencyTable) {
  struct Case {
    const char* label;
    std::string description;
    std::vector<std::uint32_t> freqs;
  };
  // Only the exact class AppleARMIODevice and the exact name pmgr are read, and when there are
  // several such entries the table of the last one replaces the earlier ones.
  const std::vector<Case> cases = {
      {"sample", std::string(kSampleDescription), {0, 400, 800}},
      // 20 bytes: two records, the last 4 bytes ignored.
      {"trailing part", registry(pmgr("0084d717 00000000 0008af2f 00000000 0084d717")), {400, 800}},
      // 1,399,999,999 Hz is 1399 MHz, not 1400.
      {"truncated", registry(pmgr("ff4d7253 00000000")), {1399}},
      {"empty property", registry(pmgr("")), {}},
      {"other names are skipped",
       registry(pmgr("0084d717 00000000", "gfx") + "," + pmgr("0008af2f 00000000")),
       {800}},
      {"the last pmgr wins",
       registry(pmgr("0084d717 00000000") + "," + pmgr("0008af2f 00000000 0008af2f 00000000")),
       {800, 800}},
      {"no pmgr", registry(pmgr("0084d717 00000000", "pmgr2")), {}},
      {"other classes are not matched",
       registry(R"({ "class": "IOService", "name": "pmgr" })"),
       {}},
  };
  for (const Case& c : cases) {
    const SocDescriptionFile description(c.description);
    // Counted per case, because the mac_system_standin count is process-wide.
    const std::size_t live_before = mac_system_standin::live_io_object_count();
    const base::Result<SocInfo, Error> info = SocInfo::create();
    ASSERT_TRUE(info) << c.label << ": " << info.error().text;
    EXPECT_EQ(info.value().gpu_freqs, c.freqs) << c.label;
    // The iterator and every entry it handed out are released.
    EXPECT_EQ(mac_system_standin::live_io_object_count(), live_before) << c.label;
  }
}

// Without a description no pmgr entry exists, which gives an empty table and no error, unlike a
// pmgr that lacks the property.
TEST(SocInfo, WithoutDescriptionTheTableIsEmpty) {
  forget_soc_description();
  const base::Result<SocInfo, Error> info = SocInfo::create();
  ASSERT_TRUE(info);
  EXPECT_TRUE(info.value().gpu_freqs.empty());
}

TEST(SocInfo, PmgrWithoutTheTableIsAnInternalFailure) {
  // Only voltage-states8 is present, so pmgr lacks the property the table is read from.
  const SocDescriptionFile description(registry(R"({ "class": "AppleARMIODevice", "name": "pmgr",
      "properties": { "voltage-states8": { "hex": "00" } } })"));
  const std::size_t live_before = mac_system_standin::live_io_object_count();
  EXPECT_THROW((void)SocInfo::create(), InternalFailure);
  // Even when create throws, the iterator and the entries it handed out are released.
  EXPECT_EQ(mac_system_standin::live_io_object_count(), live_before);
}

}  // namespace
}  // namespace mac_gpu
