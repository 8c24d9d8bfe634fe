// The preview exchange with stand-in agents: shell scripts at the agent's location that record
// their arguments and answer as a good, chatty, silent, broken or hanging agent would.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent_time_limits.h"
#include "catalogue_lock.h"
#include "font_preview.h"
#include "preview_env.h"

namespace font_lib {
namespace {

using namespace std::chrono_literals;
using testing::CatalogueEnv;
using testing::catalogue_of;
using testing::preview_runs;
namespace fs = std::filesystem;

using Name = std::optional<std::string>;

TEST(PreviewAgent, ArgumentsArriveOneByOneAsGiven) {
  struct Case {
    Name postscript, family, style;
    float size;
    std::vector<std::string> named;  // the arguments after --font_size
    std::string size_text;
  };
  // Shell syntax in a name must reach the agent as plain text.
  const std::string hostile = "A \"B\" $(touch pwned) `touch pwned` 'c';* --file=/etc/passwd";
  // Each case shows how optional names and a size become arguments: a missing name adds no
  // argument, an empty one still adds "--name=" with nothing after it, and the size is printed as
  // 12, 10.5, NaN or inf.
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt, std::nullopt, 12.0F, {}, "12"},
      {"", "", "", 10.5F, {"--postscript=", "--family=", "--style="}, "10.5"},
      {"Vox-Regular", std::nullopt, "Bold Italic", 12.3F, {"--postscript=Vox-Regular", "--style=Bold Italic"}, "12.3"},
      {std::nullopt, hostile, std::nullopt, std::numeric_limits<float>::quiet_NaN(), {"--family=" + hostile}, "NaN"},
      {std::nullopt, std::nullopt, "Café 中", std::numeric_limits<float>::infinity(), {"--style=Café 中"}, "inf"},
  };
  CatalogueEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  env.use_stand_in(testing::PREVIEW_STAND_IN);
  std::vector<std::vector<std::string>> expected;
  for (const Case& c : cases) {
    const auto svg = get_font_preview(vox, c.postscript, c.family, c.style, c.size);
    ASSERT_TRUE(svg.has_value()) << svg.error().debug();
    EXPECT_EQ(svg.value(), "<svg/>");
    // The fixed part comes first (-g, the file, the size), followed by the names in postscript,
    // family, style order.
    std::vector<std::string> args{"-g", "--file=" + vox, "--font_size=" + c.size_text};
    args.insert(args.end(), c.named.begin(), c.named.end());
    expected.push_back(args);
  }
  EXPECT_EQ(preview_runs(env), expected);
  EXPECT_EQ(env.requests().size(), cases.size());
  // CatalogueEnv makes root/x the working directory, so an expanded $(touch pwned) or backtick
  // command would have left the file there.
  EXPECT_FALSE(fs::exists(env.root() / "x/pwned"));
}

TEST(PreviewAgent, StandardErrorDecidesFailureAndBlankOutputIsEmpty) {
  struct Case {
    const char* name;
    std::string behaviour;
    std::optional<std::string> svg;  // else the failure text below
    std::string message;
  };
  const std::vector<Case> cases{
      {"white space around the SVG is kept, the exit status ignored", "printf '\\n  <svg/>\\n'; exit 3",
       "\n  <svg/>\n", ""},
      {"a crash after the SVG is no failure", "printf '<svg/>'; kill -SEGV $$", "<svg/>", ""},
      {"a warning beside a valid SVG", "printf '<svg/>'; printf 'warning: odd table\\n' >&2", std::nullopt,
       "warning: odd table\n"},
      {"a single new line on standard error", "printf '<svg/>'; echo >&2", std::nullopt, "\n"},
      {"an ill-formed message", "printf 'bad \\377 byte' >&2; exit 1", std::nullopt, "bad \xEF\xBF\xBD byte"},
      {"only a new line", "echo", std::nullopt, "process returned empty SVG"},
      {"nothing at all", "exit 0", std::nullopt, "process returned empty SVG"},
      {"Unicode white space only", "printf ' \\t\\r\\n\\302\\240\\343\\200\\200'", std::nullopt,
       "process returned empty SVG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueEnv env;
    const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
    env.use_stand_in(c.behaviour);
    const auto svg = get_font_preview(vox, "", "", "", 12.0F);
    EXPECT_EQ(preview_runs(env).size(), 1U);
    if (c.svg) {
      ASSERT_TRUE(svg.has_value()) << svg.error().debug();
      EXPECT_EQ(svg.value(), *c.svg);
      continue;
    }
    ASSERT_FALSE(svg.has_value());
    EXPECT_EQ(svg.error().kind(), FontErrorKind::FailedToGenerateSvg);
    // The message is the agent's stderr, with the ill-formed byte replaced by the UTF-8
    // replacement character.
    EXPECT_EQ(svg.error().error().message, c.message);
    // These failures carry no system error cause, unlike a timeout or a failed start.
    EXPECT_EQ(svg.error().error().cause, std::nullopt);
    EXPECT_EQ(svg.error().display(), "failed to generate SVG: " + c.message);
  }
}

// Gone, or a zombie waiting for whoever inherited it.
bool process_running(const std::string& pid) {
  // The stat line reads "pid (command) state ...". The command may itself contain ")" or spaces,
  // so the last ")" is searched for, and the state letter sits two characters after it.
  const std::string stat = testing::read_text("/proc/" + pid + "/stat");
  const auto close = stat.rfind(')');
  // An unreadable or too short file gives false, so a process that is already gone counts as not
  // running.
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

TEST(PreviewAgent, AgentPastThePreviewLimitIsStopped) {
  CatalogueEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  // The limits are process-wide; the CatalogueEnv destructor restores the saved ones.
  AgentTimeLimits limits = agent_time_limits();
  limits.preview = 300ms;
  set_agent_time_limits(limits);
  // The SVG comes at once, but the agent and a child of its own linger.
  env.use_stand_in("printf '<svg/>'; sleep 60 & echo $! > \"$run/pid\"; wait");

  // The SVG is already on stdout, but the agent does not exit, so the preview fails with timed_out
  // instead of returning it.
  const auto svg = get_font_preview(vox, "", "", "", 12.0F);
  ASSERT_FALSE(svg.has_value());
  EXPECT_EQ(svg.error().kind(), FontErrorKind::FailedToGenerateSvg);
  EXPECT_EQ(svg.error().error().cause, std::make_error_code(std::errc::timed_out));
  EXPECT_EQ(svg.error().error().message, "the font agent did not finish within 300 ms and was stopped");
  // The first run directory, where the behaviour stored the PID of the background sleep.
  const std::string pid = testing::read_text(env.root() / "runs/0000/pid");
  ASSERT_FALSE(pid.empty());
  bool running = true;
  // Polls up to 500 × 20 ms, 10 s, for the child to be gone; the assignment in the condition
  // leaves the last check's answer in running when the loop ends.
  for (int i = 0; i < 500 && (running = process_running(pid.substr(0, pid.find('\n')))); ++i) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_FALSE(running);
}

TEST(PreviewAgent, AgentThatCannotBeStartedCarriesTheSystemError) {
  CatalogueEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  env.use_stand_in(testing::PREVIEW_STAND_IN);
  // Read and write only, with no execute bit, so starting the agent fails with permission denied.
  fs::permissions(env.agent_path(), fs::perms::owner_read | fs::perms::owner_write);
  const auto svg = get_font_preview(vox, "", "", "", 12.0F);
  ASSERT_FALSE(svg.has_value());
  EXPECT_EQ(svg.error().kind(), FontErrorKind::FailedToGenerateSvg);
  EXPECT_EQ(svg.error().error().cause, std::make_error_code(std::errc::permission_denied));
  EXPECT_EQ(svg.error().display(), "failed to generate SVG: failed to start the font agent: " +
                                       std::make_error_code(std::errc::permission_denied).message());
}

// The agent waits until the test has taken the catalogue's lock itself; had the preview kept the
// lock, the test would only get it once the agent had given up and the preview had returned.
TEST(PreviewAgent, CatalogueIsFreeWhileTheAgentRuns) {
  CatalogueEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  const fs::path started = env.root() / "started";
  const fs::path release = env.root() / "release";
  // The agent marks that it has started, then waits up to 300 × 0.02 s, about 6 s, for the release
  // file before printing the SVG.
  env.use_stand_in("touch '" + started.string() + "'\n"
                   "i=0; while [ ! -e '" + release.string() + "' ] && [ $i -lt 300 ]; do sleep 0.02; i=$((i+1)); done\n"
                   "printf '<svg/>'");
  AgentTimeLimits limits = agent_time_limits();
  // Far above the agent's own wait, so the time limit cannot end the run first.
  limits.preview = 60s;
  set_agent_time_limits(limits);

  std::atomic<bool> returned = false;
  std::optional<FontResult<std::string>> svg;
  std::thread preview([&] {
    svg.emplace(get_font_preview(vox, "", "", "", 12.0F));
    returned = true;
  });
  // Waits up to 30 s for the agent to start, and stops early if the preview has already returned,
  // which the checks below then report.
  for (int i = 0; i < 3000 && !fs::exists(started) && !returned; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(fs::exists(started));
  {
    // Taken while the agent is still waiting for the release file, so returned must still be
    // false, and the catalogue still lists vox.
    const auto cache = lock_catalogue();
    EXPECT_FALSE(returned);
    EXPECT_EQ(cache->fonts.count(vox), 1U);
  }
  // Lets the agent finish, so the preview returns and the thread can be joined.
  testing::write_text(release, "");
  preview.join();
  ASSERT_TRUE(svg && svg->has_value());
  EXPECT_EQ(svg->value(), "<svg/>");
}

}  // namespace
}  // namespace font_lib
