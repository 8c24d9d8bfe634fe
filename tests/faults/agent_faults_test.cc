// The font agent killed half-way through its answer, and font files that vanish or change into
// something else between the listing and the parsing. The catalogue keeps what it knew, stamps
// only what the agent answered for, and its cache file stays a whole, readable catalogue
// throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_lock.h"
#include "catalogue/font_catalogue.h"
#include "catalogue_checks.h"
#include "support/catalogue_env.h"
#include "support/log_capture.h"

namespace faults {
namespace {

using font_lib::testing::CatalogueEnv;
using font_lib::testing::LogCapture;
using Level = spdlog::level::level_enum;

std::string all_fonts_json() { return font_lib::get_all_fonts_json(); }

std::vector<std::string> warnings(const LogCapture& capture) {
  std::vector<std::string> texts;
  for (const auto& record : capture.records()) {
    if (record.level == Level::warn) texts.push_back(record.text);
  }
  return texts;
}

// Stand-in agents are shell scripts at the agent's place; the real agent's symbolic link must go
// first, or writing the script would overwrite the real agent through it.
void use_stand_in(const CatalogueEnv& env, const std::string& behaviour) {
  fs::remove(env.agent_path());
  env.use_stand_in(behaviour);
}

// Lets the real agent answer, prints the first half of that answer and kills itself: an agent
// that the system stops while it writes.
const std::string HALF_ANSWER_THEN_KILLED =
    std::string("answer=$('") + VEXLO_AGENT_PATH + "' \"$@\" < \"$run/stdin\")\n" +
    "printf '%s' \"$answer\" | head -c $(( ${#answer} / 2 ))\n"
    "kill -9 $$\n";

void touch_status(const std::vector<std::string>& paths) {
  font_lib::testing::wait_for_next_second();
  for (const auto& path : paths) {
    fs::permissions(path, fs::perms::group_write, fs::perm_options::add);
  }
}

void expect_stored(const CatalogueEnv& env, const FontMap& fonts,
                   const std::vector<std::string>& stamped) {
  const auto stored = stored_cache(env);
  ASSERT_TRUE(stored.has_value()) << "the cache file is not a readable catalogue";
  EXPECT_EQ(stored->fonts, fonts);
  for (const auto& path : stamped) EXPECT_EQ(stored->fonts_cached_at.count(path), 1U) << path;
}

// Every run is killed mid-answer: the batch, the first path alone, and the empty request that
// tells whether the agent works at all. None of it is a verdict on a font: the three files keep
// the faces they had and their old stamps, nothing more is asked of an agent that fails on
// everything, and the next update, with a healthy agent, collects them.
TEST(AgentFaults, AgentKilledOnEveryRunLosesNothingAndIsAskedAgain) {
  CatalogueEnv env;
  env.use_real_agent();
  const std::vector<std::string> paths{env.add_fixture("question_mac.ttf"),
                                       env.add_fixture("variable.ttf"),
                                       env.add_fixture("collection.ttc")};
  const auto before = fonts_in(all_fonts_json());
  ASSERT_EQ(before, faces_of(paths));
  const auto stamps_before = stored_cache(env).value().fonts_cached_at;

  touch_status(paths);
  use_stand_in(env, HALF_ANSWER_THEN_KILLED);
  {
    LogCapture capture;
    EXPECT_EQ(fonts_in(all_fonts_json()), before);
    const auto requests = env.requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(requests[1].paths.size(), 1U);
    EXPECT_TRUE(requests[2].paths.empty());
    const auto warned = warnings(capture);
    ASSERT_FALSE(warned.empty());
    EXPECT_EQ(warned.back(), "[fonts] font agent is not usable now; 3 path(s) are asked for again at the next update");
  }
  expect_stored(env, *before, paths);
  EXPECT_EQ(stored_cache(env).value().fonts_cached_at, stamps_before);

  // Still broken on the next call: one empty request shows it, and nothing is sent after it.
  EXPECT_EQ(fonts_in(all_fonts_json()), before);
  EXPECT_EQ(env.requests().size(), 4U);
  EXPECT_TRUE(env.requests().back().paths.empty());

  use_stand_in(env, RUN_REAL_AGENT);
  EXPECT_EQ(fonts_in(all_fonts_json()), faces_of(paths));
  expect_stored(env, faces_of(paths), paths);
}

// Killed on its first run only: the narrowing to one path at a time collects every file.
TEST(AgentFaults, AgentKilledOnceIsRecoveredByTheSmallerRuns) {
  CatalogueEnv env;
  const std::vector<std::string> paths{env.add_fixture("question_mac.ttf"),
                                       env.add_fixture("variable.ttf"),
                                       env.add_fixture("collection.ttc")};
  use_stand_in(env, "if [ \"$n\" -eq 0 ]; then\n" + HALF_ANSWER_THEN_KILLED + "fi\n" +
                        RUN_REAL_AGENT);
  EXPECT_EQ(fonts_in(all_fonts_json()), faces_of(paths));
  EXPECT_EQ(env.requests().size(), 4U);
  expect_stored(env, faces_of(paths), paths);
}

// What can happen to a file after fontconfig listed it and before the agent opens it. The file
// is mutated by a stand-in that then hands the request to the real agent.
struct Mutation {
  const char* name;
  const char* shell;  // with $f for the file's path
};

const Mutation MUTATIONS[] = {
    {"deleted", "rm -f \"$f\""},
    // Once: emptying an empty file again would be a change of its own on every run.
    {"emptied", "if [ -s \"$f\" ]; then : > \"$f\"; fi"},
    {"replaced by a folder", "rm -f \"$f\" && mkdir \"$f\""},
};

std::string mutating_agent(const std::string& file, const Mutation& mutation) {
  return "f='" + file + "'\n" + mutation.shell + "\n" + RUN_REAL_AGENT;
}

// A file new to the catalogue: the agent answers it has no faces, which is stamped, and it is
// not asked for again; the other file is collected as usual. A file emptied while it was being
// collected is collected once more, since it changed after its agent run started. A file gone
// from the folder loses its stamp at the next update, as it is no longer listed.
TEST(AgentFaults, NewFontFileThatVanishesBeforeParsingIsStampedWithoutFaces) {
  for (const Mutation& mutation : MUTATIONS) {
    SCOPED_TRACE(mutation.name);
    const bool emptied = std::string_view(mutation.name) == "emptied";
    CatalogueEnv env;
    const std::string kept = env.add_fixture("question_mac.ttf");
    const std::string vanishing = env.add_fixture("variable.ttf");
    use_stand_in(env, mutating_agent(vanishing, mutation));

    EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({kept}));
    EXPECT_EQ(env.requests().size(), 1U);
    expect_stored(env, faces_of({kept}), {kept, vanishing});
    const std::size_t again = emptied ? 2U : 1U;
    EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({kept}));
    EXPECT_EQ(env.requests().size(), again);
    EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({kept}));
    EXPECT_EQ(env.requests().size(), again) << "the vanished file was asked for again";
    expect_stored(env, faces_of({kept}), emptied ? std::vector<std::string>{kept, vanishing}
                                                  : std::vector<std::string>{kept});
    if (!emptied) {
      EXPECT_EQ(stored_cache(env).value().fonts_cached_at.count(vanishing), 0U);
    }
  }
}

// A file the catalogue already knew: the agent's answer that it has no faces now is a verdict,
// so its old faces go at once, and are not reported as modified.
TEST(AgentFaults, KnownFontFileThatVanishesBeforeParsingLosesItsFaces) {
  for (const Mutation& mutation : {MUTATIONS[0], MUTATIONS[2]}) {
    SCOPED_TRACE(mutation.name);
    CatalogueEnv env;
    env.use_real_agent();
    const std::string kept = env.add_fixture("question_mac.ttf");
    const std::string vanishing = env.add_fixture("variable.ttf");
    const auto before = fonts_in(all_fonts_json());
    ASSERT_EQ(before, faces_of({kept, vanishing}));

    touch_status({vanishing});
    use_stand_in(env, mutating_agent(vanishing, mutation));
    EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({kept}));
    EXPECT_EQ(font_lib::get_cache_modified_fonts(), FontMap{});
    expect_stored(env, faces_of({kept}), {kept, vanishing});

    // No longer listed: its stamp goes too.
    EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({kept}));
    expect_stored(env, faces_of({kept}), {kept});
    EXPECT_EQ(stored_cache(env).value().fonts_cached_at.count(vanishing), 0U);
  }
}

// Without an agent the parsing runs in this process, which must cope with the same.
TEST(AgentFaults, InProcessCollectionOfAVanishedFileGivesNoFaces) {
  CatalogueEnv env;
  const std::string kept = env.add_fixture("question_mac.ttf");
  const std::string folder = env.font_path("folder.ttf");
  fs::create_directories(folder);
  const std::string empty = env.font_path("empty.ttf");
  font_lib::testing::write_text(empty, "");
  font_lib::Catalogue cache;
  cache.cache_fonts({env.font_path("gone.ttf"), folder, empty, kept});
  EXPECT_EQ(cache.fonts, faces_of({kept}));
  EXPECT_EQ(cache.fonts_cached_at.size(), 4U);
}

}  // namespace
}  // namespace faults
