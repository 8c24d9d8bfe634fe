// What an update sees while it keeps the font listing between calls and queries every file's
// status: each kind of change to the font folders is seen on the very next call, exactly as a
// catalogue built afresh would see the folders, and is reported as the modified fonts. Changes
// follow the previous call at once, in the same clock tick where the machine is fast enough, or
// the app's restart.
// Also: a font agent that hangs or fails costs one run per process, not one per call.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_seams/agent_seams.h"
#include "cache_file/font_json_reader.h"
#include "catalogue/font_catalogue.h"
#include "catalogue/font_collect.h"
#include "catalogue/testing/reset_catalogue.h"
#include "support/catalogue_env.h"
#include "support/log_capture.h"

namespace font_lib {
namespace {

using namespace std::chrono_literals;
using testing::CatalogueEnv;
using testing::LogCapture;
using Level = spdlog::level::level_enum;
namespace fs = std::filesystem;

FontMap all_fonts() { return get_all_fonts(); }
std::optional<FontMap> modified_fonts() { return get_cache_modified_fonts(); }

// Every font file under the font folder, as a catalogue built from nothing would hold it.
FontMap faces_under(const fs::path& folder) {
  FontMap fonts;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    if (auto faces = get_font_infos_for_font(entry.path().string()); !faces.empty()) {
      fonts[entry.path().string()] = std::move(faces);
    }
  }
  return fonts;
}

// Writes `size` bytes into the existing file in place: same inode, the folder's time untouched.
void overwrite_in_place(const std::string& path, std::string bytes, std::size_t size) {
  bytes.resize(size, '\0');
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  ASSERT_EQ(std::fclose(file), 0);
}

std::string fixture_bytes(const std::string& name) {
  return testing::read_text(fs::path(VEXLO_FONT_FIXTURES) / name);
}

TEST(ChangeDetection, EveryKindOfChangeIsSeenOnTheNextCall) {
  const std::size_t padded =
      std::max(fixture_bytes("question_mac.ttf").size(), fixture_bytes("question_typographic.ttf").size());
  struct Case {
    const char* what;
    // Makes the change; gives the paths expected among the modified fonts.
    std::function<std::vector<std::string>(CatalogueEnv&)> change;
  };
  const Case cases[] = {
      {"font added", [](CatalogueEnv& env) {
         return std::vector<std::string>{env.add_fixture("variable.ttf", "a/added.ttf")};
       }},
      {"font removed", [](CatalogueEnv& env) {
         fs::remove(env.font_path("a/collection.ttc"));
         return std::vector<std::string>{};
       }},
      {"replaced in place, same size", [&](CatalogueEnv& env) {
         const std::string path = env.font_path("a/same_size.ttf");
         overwrite_in_place(path, fixture_bytes("question_typographic.ttf"), padded);
         return std::vector<std::string>{path};
       }},
      {"touched", [](CatalogueEnv& env) {
         const std::string path = env.font_path("b/question_mac.ttf");
         EXPECT_EQ(::utimes(path.c_str(), nullptr), 0);
         return std::vector<std::string>{path};
       }},
      {"moved between folders", [](CatalogueEnv& env) {
         const std::string to = env.font_path("b/moved.ttc");
         fs::rename(env.font_path("a/collection.ttc"), to);
         return std::vector<std::string>{to};
       }},
      {"folder added", [](CatalogueEnv& env) {
         return std::vector<std::string>{env.add_fixture("question_typographic.ttf", "new/deeper/added.ttf")};
       }},
  };
  // Within a process, or while none ran: a start lists the folders and queries the files' status
  // while it reads the cache file, and must see the same.
  for (const auto& c : cases)
    for (const bool restarted : {false, true}) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(restarted ? "seen at the next start" : "seen within the process");
      CatalogueEnv env;
      env.use_real_agent();
      env.add_fixture("collection.ttc", "a/collection.ttc");
      env.add_fixture("question_mac.ttf", "b/question_mac.ttf");
      const std::string same_size = env.add_fixture("question_mac.ttf", "a/same_size.ttf");
      fs::resize_file(same_size, padded);
      // Folders whose time is within a clock tick of the listing are read again on every call;
      // past that the listing is kept between calls, which is what is under test here.
      std::this_thread::sleep_for(300ms);
      // Built, then one unchanged call, so that the next one starts from a kept listing.
      EXPECT_EQ(all_fonts(), faces_under(env.root() / "fonts"));
      EXPECT_EQ(all_fonts(), faces_under(env.root() / "fonts"));
      EXPECT_EQ(modified_fonts(), std::nullopt);

      const auto changed = c.change(env);
      if (restarted) reset_catalogue_for_testing();
      const FontMap seen = all_fonts();
      EXPECT_EQ(seen, faces_under(env.root() / "fonts"));
      FontMap expected;
      for (const auto& path : changed) {
        ASSERT_EQ(seen.count(path), 1U) << path;
        expected[path] = seen.at(path);
      }
      EXPECT_EQ(modified_fonts(), expected);
      EXPECT_EQ(get_all_fonts_json(), get_all_fonts_json());
      // And nothing further on the call after.
      EXPECT_EQ(all_fonts(), seen);
      EXPECT_EQ(modified_fonts(), expected);
    }
}

// The listing reads folders and never opens a file: a file that no parser could read is listed
// as long as its name has a font extension, and names without one are not, font or not.
TEST(ChangeDetection, ListingGoesByNameNotByContent) {
  CatalogueEnv env;
  env.use_stand_in("printf '{}'");
  testing::write_text(env.font_path("junk.ttf"), "not a font");
  testing::write_text(env.font_path("sub/UPPER.OTF"), "not a font either");
  env.add_fixture("latin1_family.bdf");
  env.add_fixture("question_mac.ttf", ".hidden.ttf");
  env.add_fixture("question_mac.ttf", "no_extension");
  fs::create_directory_symlink(env.root() / "fonts", env.root() / "fonts/sub/loop");
  (void)all_fonts();
  std::vector<std::string> asked;
  for (const auto& request : env.requests()) {
    asked.insert(asked.end(), request.paths.begin(), request.paths.end());
  }
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{env.font_path("junk.ttf"), env.font_path("sub/UPPER.OTF")}));
}

std::size_t runs_asking_for(const CatalogueEnv& env, const std::string& path) {
  std::size_t runs = 0;
  for (const auto& request : env.requests()) {
    runs += std::count(request.paths.begin(), request.paths.end(), path) > 0 ? 1U : 0U;
  }
  return runs;
}

void short_limits() {
  AgentTimeLimits limits;
  limits.batch = 700ms;
  limits.single_path = 500ms;
  set_agent_time_limits(limits);
}

// A font the agent hangs on: one time limit, a warning naming it once, and a verdict stamped with
// the file and the agent, so that no later call or process pays again until one of them changes.
TEST(SlowAgent, HangingFontCostsOneTimeLimitUntilTheFileOrTheAgentChanges) {
  CatalogueEnv env;
  short_limits();
  const std::string hanging = env.add_fixture("question_mac.ttf", "hanging.ttf");
  const std::string behaviour = "if grep -q hanging \"$run/stdin\"; then exec sleep 60; fi\nprintf '{}'";
  env.use_stand_in(behaviour);
  LogCapture capture;
  (void)all_fonts();
  (void)all_fonts();
  (void)all_fonts();
  EXPECT_EQ(runs_asking_for(env, hanging), 2U);  // the batch, then the path alone
  std::size_t named = 0;
  for (const auto& record : capture.records()) {
    if (record.level == Level::warn && record.text.starts_with("[fonts] font agent timed out on \"" + hanging)) ++named;
  }
  EXPECT_EQ(named, 1U);
  const auto stored = read_cache_json(testing::read_text(env.cache_file()));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->fonts_cached_at.count(hanging), 1U);
  ASSERT_EQ(stored->fonts_read_from.count(hanging), 1U);
  EXPECT_TRUE(stored->fonts_read_from.at(hanging).failed_agent.has_value());

  reset_catalogue_for_testing();  // as a new process
  (void)all_fonts();
  EXPECT_EQ(runs_asking_for(env, hanging), 2U);

  // A new agent (an update of the app) is given the file again, once.
  fs::remove(env.agent_path());
  env.use_stand_in(behaviour + "\n# the next version");
  (void)all_fonts();
  (void)all_fonts();
  EXPECT_EQ(runs_asking_for(env, hanging), 4U);

  // So is the file when it changes.
  testing::wait_for_next_second();
  ASSERT_EQ(::chmod(hanging.c_str(), 0600), 0);
  (void)all_fonts();
  (void)all_fonts();
  EXPECT_EQ(runs_asking_for(env, hanging), 6U);
}

// A font with faces that changes into one the agent answers has no faces, or one it hangs on,
// loses its faces (they belong to the file as it was), is not reported as modified, and is asked
// for once after the change, not on every call.
TEST(SlowAgent, FontThatChangesIntoAFailureLosesItsFacesAndIsAskedForOnce) {
  for (const bool hangs : {false, true}) {
    SCOPED_TRACE(hangs ? "hangs" : "has no faces");
    CatalogueEnv env;
    short_limits();
    const std::string font = env.add_fixture("question_mac.ttf", "changing.ttf");
    env.use_stand_in(std::string("p=$(sed -n 2p \"$run/stdin\" | sed 's/^  //')\n") +
                     "if [ -e '" + (env.root() / "broken").string() + "' ] && [ -n \"$p\" ]; then " +
                     (hangs ? "exec sleep 60" : "printf '{%s: []}' \"$p\"; exit 0") + "; fi\n" +
                     "if [ -z \"$p\" ]; then printf '{}'; exit 0; fi\n"
                     "printf '{%s: [%s]}' \"$p\" '" + testing::STAND_IN_FACE + "'");
    ASSERT_EQ(all_fonts().count(font), 1U);
    testing::write_text(env.root() / "broken", "");
    ASSERT_EQ(::chmod(font.c_str(), 0600), 0);  // a change of the file's status
    const std::size_t runs_before = runs_asking_for(env, font);
    for (int call = 0; call < 3; ++call) EXPECT_EQ(all_fonts().count(font), 0U);
    EXPECT_EQ(modified_fonts(), FontMap{});
    // Answered at once; or the batch of one, then the path alone.
    EXPECT_EQ(runs_asking_for(env, font), runs_before + (hangs ? 2U : 1U));
  }
}

}  // namespace
}  // namespace font_lib
