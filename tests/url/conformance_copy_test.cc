// The conformance files in tests/testdata/ are copies of the published ones that the team keeps
// in ../shared/testdata/ beside the repository. They must stay byte for byte the same: a data
// file edited to match our output would pass a fault off as the standard.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/files.h"

namespace {

namespace fs = std::filesystem;

TEST(ConformanceData, EveryFileIsThePublishedCopy) {
  const fs::path published = fs::path(VEXLO_PUBLISHED_TESTDATA).lexically_normal();
  const fs::path ours = VEXLO_TESTDATA;
  if (!fs::is_directory(published)) GTEST_SKIP() << "no published copy at " << published;

  // The READMEs are ours to write; the data files are not.
  const auto data_files = [](const fs::path& root) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") {
        names.insert(entry.path().lexically_relative(root).generic_string());
      }
    }
    return names;
  };
  const auto names = data_files(published);
  ASSERT_FALSE(names.empty()) << published;
  EXPECT_EQ(data_files(ours), names) << "tests/testdata/ holds other data files than " << published;
  for (const std::string& name : names) {
    const auto expected = base::read_regular_file((published / name).string());
    const auto actual = base::read_regular_file((ours / name).string());
    ASSERT_TRUE(expected.has_value()) << published / name;
    ASSERT_TRUE(actual.has_value()) << ours / name << " is missing";
    EXPECT_TRUE(*actual == *expected) << ours / name << " differs from " << published / name
                                      << "; copy the published file over it, never edit it";
  }
}

}  // namespace
