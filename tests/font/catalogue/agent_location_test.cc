// Where the agent is looked for, what happens when it is not there (collection in this process),
// and the real agent answering from the place the table names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "agent_client/agent_command.h"
#include "catalogue/catalogue.h"
#include "catalogue/font_collect.h"
#include "support/catalogue_env.h"
#include "support/log_capture.h"

namespace font_lib {
namespace {

using testing::CatalogueEnv;
using testing::LogCapture;
using testing::LogRecord;
using Level = spdlog::level::level_enum;

constexpr const char* BUNDLE_AGENT = "../Library/VexloAgent.app/Contents/MacOS/vexlo_agent";

std::string own_exe() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Every committed fixture font, copied into the font folder, plus two paths nothing can be read
// from: a missing file and a file that is not a font.
std::vector<std::string> fixture_paths(const CatalogueEnv& env) {
  std::vector<std::string> paths = env.add_every_font_fixture();
  paths.push_back(env.font_path("missing.ttf"));
  testing::write_text(env.font_path("notes.txt"), "not a font");
  paths.push_back(env.font_path("notes.txt"));
  return paths;
}

TEST(AgentLocation, CandidateFollowsTheExecutableName) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/Applications/Vexlo.app/Contents/Library/VexloAgent.app/Contents/MacOS/vexlo_agent",
       "/Applications/Vexlo.app/Contents/Library/VexloAgent.app/Contents/MacOS/vexlo_agent"},
      {R"(C:\Vexlo\resources\VexloAgent\vexlo_agent.exe)", R"(C:\Vexlo\resources\VexloAgent\vexlo_agent.exe)"},
      {"/src/agent/target/debug/deps/vexlo_agent-3f2a9c", "./target/release/vexlo_agent"},
      {R"(C:\src\target\debug\deps\vexlo_agent-3f2a9c.exe)", "./target/release/vexlo_agent.exe"},
      // First matching row first: the test-runner name wins over Electron.
      {"/tmp/vexlo_agent-3f2a9c/Electron", "./target/release/vexlo_agent"},
      {"/src/node_modules/electron/dist/Electron.app/Contents/MacOS/Electron",
       "../agent/target/release/vexlo_agent"},
      {R"(C:\Program Files\Vexlo\Vexlo.exe)", "./resources/VexloAgent/vexlo_agent.exe"},
      {"/Applications/Vexlo.app/Contents/MacOS/Vexlo", BUNDLE_AGENT},
      // Plain case-sensitive text tests.
      {"/usr/lib/electron/electron", BUNDLE_AGENT},
      {"/opt/vexlo_agent_old", BUNDLE_AGENT},
  };
  for (const auto& [exe, candidate] : cases) EXPECT_EQ(agent_candidate_for(exe), candidate) << exe;
}

TEST(AgentLocation, CandidateIsResolvedAgainstTheWorkingFolder) {
  CatalogueEnv env;
  const auto missing = get_base_command();
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind(), FontErrorKind::SpawnFailure);
  EXPECT_EQ(missing.error().display(), std::string("failed to spawn child process: target exe doesn't exist: ") +
                                           BUNDLE_AGENT + " for " + own_exe());

  env.use_stand_in("exit 0");
  const auto found = get_base_command();
  ASSERT_TRUE(found.has_value()) << found.error().debug();
  EXPECT_EQ(found.value().program, BUNDLE_AGENT);
  EXPECT_TRUE(found.value().args.empty());

  // The same relative path from another working folder names nothing.
  std::filesystem::current_path(env.root());
  EXPECT_FALSE(get_base_command().has_value());
}

// An agent the app names is the only place looked at; the module's folder comes after the
// executable's candidate. The places are the module's, set as it loads; the test sets them back.
TEST(AgentLocation, NamedAgentFirstModuleFolderLast) {
  CatalogueEnv env;
  struct Reset {
    ~Reset() { set_agent_places({}); }
  } reset;
  const std::filesystem::path module_folder = env.root() / "module";
  std::filesystem::create_directories(module_folder);
  const std::string beside = (module_folder / "vexlo_agent").string();
  const std::string named = (env.root() / "named_agent").string();
  const auto program = [] {
    const auto command = get_base_command();
    return command ? command.value().program : command.error().display();
  };

  set_agent_places({std::nullopt, module_folder.string()});
  EXPECT_EQ(program(), std::string("failed to spawn child process: target exe doesn't exist: ") + BUNDLE_AGENT +
                           " for " + own_exe());
  testing::write_text(beside, "#!/bin/sh\n");
  EXPECT_EQ(program(), beside);
  env.use_stand_in("exit 0");
  EXPECT_EQ(program(), BUNDLE_AGENT);

  set_agent_places({named, module_folder.string()});
  EXPECT_EQ(program(), "failed to spawn child process: VEXLO_FONT_AGENT names no file: " + named);
  testing::write_text(named, "#!/bin/sh\n");
  EXPECT_EQ(program(), named);
}

TEST(AgentLocation, WithoutAgentEveryPathIsCollectedInProcess) {
  CatalogueEnv env;
  const auto paths = fixture_paths(env);
  LogCapture capture;
  const FontMap answer = Catalogue::get_font_infos_for_paths(paths);
  const LogRecord spawn_warning{
      Level::warn, std::string("[fonts] no font agent found (SpawnFailure(target exe doesn't exist: ") +
                       BUNDLE_AGENT + " for " + own_exe() + ")); fonts are read and previews drawn in this process"};
  EXPECT_EQ(capture.records(), std::vector<LogRecord>{spawn_warning});
  EXPECT_EQ(answer.size(), paths.size());
  std::size_t with_faces = 0;
  for (const auto& path : paths) {
    ASSERT_EQ(answer.count(path), 1U) << path;
    EXPECT_EQ(answer.at(path), get_font_infos_for_font(path)) << path;
    if (!answer.at(path).empty()) ++with_faces;
  }
  EXPECT_EQ(with_faces, 5U);

  // Through the batch logic: an answer whose entries are all present is no failed batch. The
  // missing agent has been told once in this process.
  LogCapture batch_capture;
  Catalogue cache;
  cache.cache_fonts(paths);
  EXPECT_EQ(batch_capture.records(),
            (std::vector<LogRecord>{{Level::info, "[fonts] trying in batches of 100..."}}));
  EXPECT_EQ(cache.fonts.size(), 5U);
  EXPECT_EQ(cache.fonts_cached_at.size(), paths.size());
}

TEST(AgentLocation, RealAgentAtTheBundleLocationAnswersLikeTheInProcessParser) {
  CatalogueEnv env;
  env.use_real_agent();
  const auto paths = fixture_paths(env);
  ASSERT_TRUE(get_base_command().has_value());
  LogCapture capture;
  const FontMap answer = Catalogue::get_font_infos_for_paths(paths);
  EXPECT_TRUE(capture.records().empty());
  // Every path is answered, one without faces with an empty list.
  FontMap expected;
  for (const auto& path : paths) expected[path] = get_font_infos_for_font(path);
  EXPECT_EQ(answer, expected);
}

}  // namespace
}  // namespace font_lib
