// Helpers shared by the preview tests, on top of the catalogue tests' scratch world.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "catalogue/catalogue_lock.h"
#include "support/catalogue_env.h"

namespace font_lib::testing {

// The scratch world of the catalogue tests with the previews' fixture folder.
class PreviewEnv : public CatalogueEnv {
 public:
  PreviewEnv() : CatalogueEnv(VEXLO_PREVIEW_FIXTURES) {}
};

// A stand-in that previews every face as <svg/> and answers metadata requests with nothing.
inline constexpr const char* PREVIEW_STAND_IN =
    "if [ \"$1\" = -m ]; then printf '{}'; exit 0; fi\nprintf '<svg/>'";

// Copies the fixtures into the font folder and builds the catalogue from them in this process
// (no agent is in place yet), so a stand-in placed afterwards only sees what follows.
inline std::vector<std::string> catalogue_of(const CatalogueEnv& env,
                                             std::initializer_list<const char*> fixtures) {
  std::vector<std::string> paths;
  for (const char* fixture : fixtures) paths.push_back(env.add_fixture(fixture));
  const auto cache = lock_catalogue();
  for (const auto& path : paths) EXPECT_EQ(cache->fonts.count(path), 1U) << path;
  return paths;
}

// The argument lists of the stand-in's preview runs, in order.
inline std::vector<std::vector<std::string>> preview_runs(const CatalogueEnv& env) {
  std::vector<std::vector<std::string>> runs;
  for (const AgentRequest& request : env.requests()) {
    if (!request.args.empty() && request.args.front() == "-g") runs.push_back(request.args);
  }
  return runs;
}

}  // namespace font_lib::testing
