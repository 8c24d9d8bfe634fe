// Drives the real agent executable and holds its answers to the catalogue's own in-process rules.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "agent_client/child_process.h"
#include "catalogue/font_collect.h"
#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_writer.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace font_lib {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

ChildOutput run_agent(const std::vector<std::string>& args, std::string_view input,
                      std::chrono::milliseconds limit = 120s) {
  std::vector<std::string> argv{VEXLO_AGENT_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_child(argv, input, limit);
}

std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The URW Type 1 fonts of the Debian package and whatever fixtures the parser's tests commit.
std::vector<std::string> sample_fonts() {
  std::vector<std::string> fonts;
  for (auto& file : files_in("/usr/share/fonts/type1/urw-base35")) {
    if (file.ends_with(".t1")) fonts.push_back(std::move(file));
  }
  for (auto& file : files_in(VEXLO_FONT_FIXTURES)) fonts.push_back(std::move(file));
  return fonts;
}

// Each requested path is answered as get_font_infos_for_font answers it here, a path without
// faces with an empty list: the answer is a verdict on every path.
void expect_same_as_in_process(const FontMap& answer, const std::vector<std::string>& paths) {
  const std::set<std::string> asked(paths.begin(), paths.end());
  for (const auto& path : asked) {
    const auto found = answer.find(path);
    ASSERT_NE(found, answer.end()) << path;
    EXPECT_EQ(found->second, get_font_infos_for_font(path)) << path;
  }
  EXPECT_EQ(answer.size(), asked.size()) << "answer holds paths that were not asked for";
}

TEST(Agent, RefusesOtherArgumentLists) {
  const std::vector<std::vector<std::string>> cases{
      {}, {"-m"}, {"--files_stdin", "-m"}, {"-m", "--files_stdin", "extra"}, {"-x", "--files_stdin"}};
  for (const auto& args : cases) {
    const auto run = run_agent(args, "[]");
    ASSERT_FALSE(run.start_error) << run.start_error.message();
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) != 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: vexlo_agent"), std::string::npos);
  }
}

TEST(Agent, UnusableInputGivesEmptyObject) {
  for (const char* input : {"", "fonts please", "{}", "[1]", R"(["/a.ttf", null])",
                            R"(["/a.ttf"] x)", R"(["/a.ttf")"}) {
    const auto run = run_agent({"-m", "--files_stdin"}, input);
    EXPECT_EQ(run.out, "{}") << input;
    EXPECT_TRUE(WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) != 0) << input;
    EXPECT_FALSE(run.err.empty()) << input;
  }
}

TEST(Agent, EmptyRequestGivesEmptyObject) {
  const auto run = run_agent({"-m", "--files_stdin"}, "[]");
  EXPECT_TRUE(run.exited_with(0));
  EXPECT_EQ(run.out, "{}");
}

TEST(Agent, AnswersLikeTheInProcessConversion) {
  std::vector<std::string> paths = sample_fonts();
  if (paths.empty()) GTEST_SKIP() << "no sample fonts on this machine";
  paths.push_back("/nonexistent/Missing.ttf");
  paths.push_back(__FILE__);  // not a font
  const std::string first = paths.front();
  paths.push_back(first);  // asked twice, answered once
  const auto run = run_agent({"-m", "--files_stdin"}, write_text_list_json(paths));
  ASSERT_TRUE(run.exited_with(0)) << run.err;
  const auto answer = read_font_map_json(run.out);
  ASSERT_TRUE(answer.has_value()) << run.out.substr(0, 200);
  EXPECT_FALSE(answer->empty());
  EXPECT_EQ(answer->at("/nonexistent/Missing.ttf"), std::vector<FontInfo>{});
  expect_same_as_in_process(*answer, paths);
}

TEST(Agent, AnswersForEveryFileFontconfigListsThatFreeTypeOpens) {
  const auto listed = run_child({"fc-list", "--format", "%{file}\n"}, "", 120s);
  if (listed.start_error || !listed.exited_with(0)) GTEST_SKIP() << "fc-list is not available";
  std::vector<std::string> paths;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) paths.push_back(line);
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  if (paths.empty()) GTEST_SKIP() << "fontconfig lists no fonts";

  const auto run = run_agent({"-m", "--files_stdin"}, write_text_list_json(paths), 600s);
  ASSERT_TRUE(run.exited_with(0)) << "status " << run.wait_status << (run.timed_out ? " (timed out)" : "");
  const auto answer = read_font_map_json(run.out);
  ASSERT_TRUE(answer.has_value());

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> library_guard(library, &FT_Done_FreeType);
  std::size_t opened = 0;
  for (const auto& path : paths) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) continue;
    FT_Done_Face(face);
    ++opened;
    const auto found = answer->find(path);
    EXPECT_TRUE(found != answer->end() && !found->second.empty()) << path;
  }
  std::printf("fontconfig lists %zu files, FreeType opens %zu, the agent answered for %zu\n",
              paths.size(), opened, answer->size());
  // Large collections and Type 1 fonts take other ways through the reader than the fixtures do.
  expect_same_as_in_process(*answer, paths);
}

// A scratch folder with HOME pointing at a link to its "home" folder, both undone on exit.
class ScratchHome {
 public:
  ScratchHome() : home_("HOME", linked_home(folder_.path()).string()) {}
  [[nodiscard]] const fs::path& root() const noexcept { return folder_.path(); }

 private:
  // Through a link, as a HOME often is: both sides are compared once resolved.
  static fs::path linked_home(const fs::path& root) {
    fs::create_directories(root / "home");
    fs::create_symlink(root / "home", root / "home_link");
    return root / "home_link";
  }

  testing::TempFolder folder_{"vexlo_agent_home"};
  testing::ScopedEnv home_;  // put back before the folder goes
};

// Whether a face counts as user-installed depends on where its file lies once links are resolved,
// and otherwise on who owns it. Files of another owner show the first rule on its own.
TEST(Agent, DecidesUserInstalledLikeTheInProcessRule) {
  const ScratchHome scratch;
  const fs::path home = scratch.root() / "home";
  const fs::path outside = scratch.root() / "outside";
  fs::create_directories(home / "fonts");
  fs::create_directories(outside);
  const fs::path fixture = fs::path(VEXLO_FONT_FIXTURES) / "variable.ttf";
  fs::copy_file(fixture, home / "fonts/in.ttf");
  fs::copy_file(fixture, outside / "out.ttf");
  fs::create_symlink(home / "fonts/in.ttf", outside / "link_in.ttf");
  fs::create_symlink(outside / "out.ttf", home / "fonts/link_out.ttf");
  constexpr uid_t OTHER_OWNER = 54321;
  const bool chowned = ::chown((home / "fonts/in.ttf").c_str(), OTHER_OWNER, OTHER_OWNER) == 0 &&
                       ::chown((outside / "out.ttf").c_str(), OTHER_OWNER, OTHER_OWNER) == 0;

  const struct {
    fs::path path;
    bool user_installed;
  } cases[] = {
      {home / "fonts/in.ttf", true},
      {outside / "link_in.ttf", true},
      {outside / "out.ttf", false},
      {home / "fonts/link_out.ttf", false},
  };
  std::vector<std::string> paths;
  for (const auto& c : cases) paths.push_back(c.path.string());
  const auto run = run_agent({"-m", "--files_stdin"}, write_text_list_json(paths));
  ASSERT_TRUE(run.exited_with(0)) << run.err;
  const auto answer = read_font_map_json(run.out);
  ASSERT_TRUE(answer.has_value());
  expect_same_as_in_process(*answer, paths);
  if (!chowned) GTEST_SKIP() << "cannot give the files another owner here";
  for (const auto& c : cases) {
    const auto found = answer->find(c.path.string());
    ASSERT_NE(found, answer->end()) << c.path;
    for (const auto& face : found->second) EXPECT_EQ(face.user_installed, c.user_installed) << c.path;
  }
}

// A font that makes the agent allocate without end meets the agent's own cap on its address space
// rather than the machine's memory. AddressSanitizer reserves far more address space than any
// such cap for itself, so a sanitized agent goes without one.
TEST(Agent, CapsItsAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized agent runs without the cap";
#else
  ResidentChild agent;
  const auto started = agent.start({VEXLO_AGENT_PATH, "--serve"}, "vexlo_agent serve 1\n", 30s);
  ASSERT_FALSE(started.error) << started.error.message();
  ASSERT_TRUE(agent.running());
  const std::string limits = testing::read_text("/proc/" + std::to_string(agent.pid()) + "/limits");
  std::string line;
  std::istringstream lines(limits);
  while (std::getline(lines, line) && !line.starts_with("Max address space")) {
  }
  std::istringstream fields(line.substr(std::string("Max address space").size()));
  std::string soft;
  std::string hard;
  fields >> soft >> hard;
  EXPECT_EQ(soft, std::to_string((std::size_t{1} << 30) + (std::size_t{256} << 20))) << line;
  EXPECT_EQ(hard, soft);
#endif
}

}  // namespace
}  // namespace font_lib
