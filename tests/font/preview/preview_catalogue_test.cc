// Previews of catalogue paths: the real agent against the in-process renderer, paths outside the
// catalogue, catalogue updates on the way, and the correction of an empty file to a resource fork.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_seams/agent_seams.h"
#include "catalogue/catalogue_lock.h"
#include "catalogue/font_preview.h"
#include "support/log_capture.h"
#include "preview_env.h"

namespace font_lib {
namespace {

using testing::PreviewEnv;
using testing::catalogue_of;
using testing::LogCapture;
using testing::LogRecord;
using testing::preview_runs;
namespace fs = std::filesystem;
using Level = spdlog::level::level_enum;

std::string golden(const std::string& name) {
  return testing::read_text(fs::path(VEXLO_PREVIEW_FIXTURES) / name);
}

bool logged(const LogCapture& capture, const std::string& text) {
  for (const LogRecord& record : capture.records()) {
    if (record.text == text) return true;
  }
  return false;
}

std::set<std::string> modified_paths() {
  const auto cache = lock_catalogue();
  std::set<std::string> paths;
  if (cache->modified_fonts) {
    for (const auto& [path, faces] : *cache->modified_fonts) paths.insert(path);
  }
  return paths;
}

TEST(PreviewCatalogue, AgentAndInProcessGiveTheSameDocuments) {
  PreviewEnv env;
  env.use_real_agent();
  const auto paths = catalogue_of(env, {"vox.ttf", "cafe.otf", "blank.ttf"});
  struct Request {
    std::string path;
    std::optional<std::string> postscript;
    float size;
  };
  const std::vector<Request> requests{
      {paths[0], "", 12.0F}, {paths[1], "", 12.0F}, {paths[0], "Vox-Regular", 30.5F}, {paths[1], std::nullopt, 9.0F}};
  std::vector<std::string> through_agent;
  for (const Request& r : requests) {
    const auto svg = get_font_preview(r.path, r.postscript, "", "", r.size);
    ASSERT_TRUE(svg.has_value()) << svg.error().debug();
    through_agent.push_back(svg.value());
  }
  EXPECT_EQ(through_agent[0], golden("vox_12.svg"));
  EXPECT_EQ(through_agent[1], golden("cafe_12.svg"));
  // The agent's own failure message is the failure text.
  const auto blank = get_font_preview(paths[2], "", "", "", 12.0F);
  ASSERT_FALSE(blank.has_value());
  EXPECT_EQ(blank.error().display(), "failed to generate SVG: Font is empty.");

  fs::remove(env.agent_path());
  LogCapture capture;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto svg = get_font_preview(requests[i].path, requests[i].postscript, "", "", requests[i].size);
    ASSERT_TRUE(svg.has_value()) << svg.error().debug();
    EXPECT_EQ(svg.value(), through_agent[i]) << i;
  }
  // One warning says that previews are now drawn in this process, however many follow.
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].level, Level::warn);
  EXPECT_TRUE(records[0].text.starts_with(
      "[fonts] no font agent found (SpawnFailure(target exe doesn't exist: "
      "../Library/VexloAgent.app/Contents/MacOS/vexlo_agent for "))
      << records[0].text;
  EXPECT_TRUE(records[0].text.ends_with("); fonts are read and previews drawn in this process")) << records[0].text;
}

// A preview that cannot be made is the same error whichever way it is made. A failure is given
// again without a new run until the file changes.
TEST(PreviewCatalogue, FailuresAreTheSameThroughTheAgentAndInProcess) {
  struct Case {
    const char* fixture;
    std::string message;
  };
  const std::vector<Case> cases{
      {"blank.ttf", "Font is empty."},
      {"gap.ttf", "Missing glyphs."},
      {"low.ttf", "Font preview has invalid bounds or is empty."},
  };
  PreviewEnv env;
  std::vector<std::string> paths;
  for (const Case& c : cases) paths.push_back(env.add_fixture(c.fixture));
  ASSERT_EQ(lock_catalogue()->fonts.size(), cases.size());
  const auto check = [&](const char* way) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto svg = get_font_preview(paths[i], std::nullopt, "", "", 12.0F);
      ASSERT_FALSE(svg.has_value()) << way << " " << cases[i].fixture;
      EXPECT_EQ(svg.error().kind(), FontErrorKind::FailedToGenerateSvg);
      EXPECT_EQ(svg.error().display(), "failed to generate SVG: " + cases[i].message) << way;
    }
  };
  check("in-process");
  env.use_real_agent();
  check("agent");
}

// A preview that hung costs its run once, and the run of a fresh agent that hangs too: until the
// file (or the agent) changes, the failure is given again without a run.
TEST(PreviewCatalogue, FailureIsRememberedUntilTheFileChanges) {
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  // A failure is kept only for a file whose last change lies beyond its time stamp's tick.
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  AgentTimeLimits limits = agent_time_limits();
  limits.preview = std::chrono::milliseconds(300);
  set_agent_time_limits(limits);
  // Metadata requests (the catalogue sees the file change too) go to the real agent.
  const std::string metadata = std::string("if [ \"$1\" = -m ]; then exec '") + VEXLO_AGENT_PATH +
                               "' \"$@\" < \"$run/stdin\"; fi\n";
  env.use_stand_in(metadata + "sleep 30");
  for (int call = 0; call < 3; ++call) {
    const auto svg = get_font_preview(vox, "", "", "", 12.0F);
    ASSERT_FALSE(svg.has_value());
    EXPECT_EQ(svg.error().display(),
              "failed to generate SVG: the font agent did not finish within 300 ms and was stopped");
  }
  EXPECT_EQ(preview_runs(env).size(), 2U);
  fs::permissions(vox, fs::perms::group_write, fs::perm_options::add);
  EXPECT_FALSE(get_font_preview(vox, "", "", "", 12.0F).has_value());
  EXPECT_EQ(preview_runs(env).size(), 4U);
  // The file changed a moment ago and may change again within the same tick, unseen: its
  // failure is not kept, so the next preview asks again.
  EXPECT_FALSE(get_font_preview(vox, "", "", "", 12.0F).has_value());
  EXPECT_EQ(preview_runs(env).size(), 6U);
  env.use_stand_in(metadata + "printf '<svg/>'");
  const auto svg = get_font_preview(vox, "", "", "", 12.0F);
  ASSERT_TRUE(svg.has_value()) << svg.error().debug();
  EXPECT_EQ(svg.value(), "<svg/>");
}

// Another program truncates and rewrites the font file while the app previews it in its own
// process: the preview may fail or show the whole file, but the app is never killed (a mapped
// file raises SIGBUS when a page past its new end is touched).
TEST(PreviewCatalogue, InProcessPreviewSurvivesTheFileTruncatedUnderIt) {
  PreviewEnv env;
  const std::string vox = env.add_fixture("vox.ttf");
  const std::string bytes = golden("vox.ttf");
  std::atomic<bool> done{false};
  std::atomic<int> attempts{0};
  std::atomic<int> rounds{0};
  std::thread rewriter([&] {
    while (!done) {
      ASSERT_EQ(::truncate(vox.c_str(), 0), 0);
      testing::write_text(vox, bytes);
      ++rounds;
      // The file stays whole until two more previews have finished; the second began after the
      // rewrite, so previews of the whole file are mixed in whatever the machine's load.
      const int seen = attempts;
      while (!done && attempts < seen + 2) std::this_thread::yield();
    }
  });
  int made = 0;
  for (int i = 0; i < 200000 && (i < 2000 || rounds < 8); ++i, ++attempts) {
    const auto svg = generate_svg_unsanitized({vox, 12.0F, std::nullopt, "", ""});
    if (svg.has_value()) {
      EXPECT_EQ(svg.value(), golden("vox_12.svg"));
      ++made;
    } else {
      EXPECT_EQ(svg.error().kind(), FontErrorKind::FailedToGenerateSvg);
    }
  }
  done = true;
  rewriter.join();
  EXPECT_EQ(generate_svg_unsanitized({vox, 12.0F, std::nullopt, "", ""}).value(), golden("vox_12.svg"));
  EXPECT_GT(made, 0);
}

// The catalogue is brought up to date first, and the path still is not in it; nothing is run.
TEST(PreviewCatalogue, PathOutsideTheCatalogueNeverReachesTheAgent) {
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  env.use_stand_in(testing::PREVIEW_STAND_IN);
  const std::string elsewhere = (env.root() / "elsewhere/vox.ttf").string();
  fs::create_directories(env.root() / "elsewhere");
  fs::copy_file(vox, elsewhere);
  const std::vector<std::string> outside{
      elsewhere,
      (env.root() / "fonts/../fonts/vox.ttf").string(),
      env.font_path("missing.ttf"),
      "vox.ttf",
      "",
      "/etc/passwd",
  };
  for (const std::string& path : outside) {
    LogCapture capture;
    const auto svg = get_font_preview(path, "Vox-Regular", "", "", 12.0F);
    ASSERT_FALSE(svg.has_value()) << path;
    EXPECT_EQ(svg.error().kind(), FontErrorKind::InvalidPathParameter);
    EXPECT_EQ(svg.error().display(), "invalid path: " + path);
    EXPECT_TRUE(logged(capture, "[fonts] font_cache doesn't contain: " + path + "."));
    EXPECT_TRUE(logged(capture, "[fonts] found 1 paths on disk")) << path;
  }
  EXPECT_TRUE(env.requests().empty());
}

TEST(PreviewCatalogue, UnknownOrChangedPathUpdatesTheCatalogueFirst) {
  PreviewEnv env;  // no agent: collection and previews run in this process
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  const std::string cafe = env.add_fixture("cafe.otf");

  const auto new_file = get_font_preview(cafe, "", "", "", 12.0F);
  ASSERT_TRUE(new_file.has_value()) << new_file.error().debug();
  EXPECT_EQ(new_file.value(), golden("cafe_12.svg"));
  EXPECT_EQ(modified_paths(), std::set<std::string>{cafe});

  testing::wait_for_next_second();
  fs::permissions(vox, fs::perms::group_write, fs::perm_options::add);
  LogCapture changed;
  const auto changed_file = get_font_preview(vox, "", "", "", 12.0F);
  ASSERT_TRUE(changed_file.has_value()) << changed_file.error().debug();
  EXPECT_EQ(changed_file.value(), golden("vox_12.svg"));
  EXPECT_TRUE(logged(changed, "[fonts] found 2 paths on disk"));
  EXPECT_EQ(modified_paths(), std::set<std::string>{vox});

  // Without an agent the only message is the warning about it.
  LogCapture unchanged;
  ASSERT_TRUE(get_font_preview(cafe, "", "", "", 12.0F).has_value());
  for (const LogRecord& record : unchanged.records()) {
    EXPECT_TRUE(record.text.starts_with("[fonts] no font agent found (")) << record.text;
  }
}

// The catalogue keeps the faces of a file that has become empty, so it is still a catalogue path;
// its data is then looked for in resource forks. A folder named like the fork path stands in for
// the fork on Linux.
TEST(PreviewCatalogue, EmptyFileIsCorrectedToAResourceFork) {
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();  // PostScript name Vox-Regular
  env.use_stand_in(testing::PREVIEW_STAND_IN);
  ASSERT_EQ(::truncate(vox.c_str(), 0), 0);

  const auto none = get_font_preview(vox, std::nullopt, "", "", 12.0F);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().kind(), FontErrorKind::FailedToCorrectPath);
  EXPECT_EQ(none.error().display(), "unable to determine corrected path for: " + vox + " (None)");

  const std::string own_name_fork = env.font_path("VoxReg/..namedfork/rsrc");
  const std::string given_name_fork = env.font_path("HelveBolObl/..namedfork/rsrc");
  testing::write_text(own_name_fork, "outline data");
  testing::write_text(given_name_fork, "outline data");

  // An empty name skips the outline file, and the first face's name is not taken instead.
  const auto empty_name = get_font_preview(vox, "", "", "", 12.0F);
  ASSERT_FALSE(empty_name.has_value());
  EXPECT_EQ(empty_name.error().display(), "unable to determine corrected path for: " + vox + " (Some(\"\"))");

  ASSERT_TRUE(get_font_preview(vox, std::nullopt, "", "", 12.0F).has_value());
  ASSERT_TRUE(get_font_preview(vox, "Helvetica-BoldOblique", std::nullopt, std::nullopt, 12.0F).has_value());
  EXPECT_EQ(preview_runs(env),
            (std::vector<std::vector<std::string>>{
                {"-g", "--file=" + own_name_fork, "--font_size=12", "--family=", "--style="},
                {"-g", "--file=" + given_name_fork, "--font_size=12", "--postscript=Helvetica-BoldOblique"}}));
  const auto cache = lock_catalogue();
  EXPECT_EQ(cache->fonts.count(vox), 1U);
}

}  // namespace
}  // namespace font_lib
