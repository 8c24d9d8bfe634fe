// The preview exchange with stand-in agents: shell scripts at the agent's location that record
// their arguments and answer as a good, chatty, silent, broken or hanging agent would.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_seams/agent_seams.h"
#include "catalogue/catalogue_lock.h"
#include "catalogue/font_preview.h"
#include "preview_env.h"

namespace font_lib {
namespace {

using namespace std::chrono_literals;
using testing::PreviewEnv;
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
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt, std::nullopt, 12.0F, {}, "12"},
      {"", "", "", 10.5F, {"--postscript=", "--family=", "--style="}, "10.5"},
      {"Vox-Regular", std::nullopt, "Bold Italic", 12.3F, {"--postscript=Vox-Regular", "--style=Bold Italic"}, "12.3"},
      {std::nullopt, hostile, std::nullopt, std::numeric_limits<float>::quiet_NaN(), {"--family=" + hostile}, "NaN"},
      {std::nullopt, std::nullopt, "Café 中", std::numeric_limits<float>::infinity(), {"--style=Café 中"}, "inf"},
  };
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  env.use_stand_in(testing::PREVIEW_STAND_IN);
  std::vector<std::vector<std::string>> expected;
  for (const Case& c : cases) {
    const auto svg = get_font_preview(vox, c.postscript, c.family, c.style, c.size);
    ASSERT_TRUE(svg.has_value()) << svg.error().debug();
    EXPECT_EQ(svg.value(), "<svg/>");
    std::vector<std::string> args{"-g", "--file=" + vox, "--font_size=" + c.size_text};
    args.insert(args.end(), c.named.begin(), c.named.end());
    expected.push_back(args);
  }
  EXPECT_EQ(preview_runs(env), expected);
  // Before them, the one offer of the resident mode, which a stand-in does not take up.
  ASSERT_EQ(env.requests().size(), cases.size() + 1);
  EXPECT_EQ(env.requests().front().args, std::vector<std::string>{"--serve"});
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
    PreviewEnv env;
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
    EXPECT_EQ(svg.error().error().message, c.message);
    EXPECT_EQ(svg.error().error().cause, std::nullopt);
    EXPECT_EQ(svg.error().display(), "failed to generate SVG: " + c.message);
  }
}

// Gone, or a zombie waiting for whoever inherited it.
bool process_running(const std::string& pid) {
  const std::string stat = testing::read_text("/proc/" + pid + "/stat");
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

TEST(PreviewAgent, AgentPastThePreviewLimitIsStopped) {
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  AgentTimeLimits limits = agent_time_limits();
  limits.preview = 300ms;
  set_agent_time_limits(limits);
  // The SVG comes at once, but the agent and a child of its own linger.
  env.use_stand_in("printf '<svg/>'; sleep 60 & echo $! > \"$run/pid\"; wait");

  const auto svg = get_font_preview(vox, "", "", "", 12.0F);
  ASSERT_FALSE(svg.has_value());
  EXPECT_EQ(svg.error().kind(), FontErrorKind::FailedToGenerateSvg);
  EXPECT_EQ(svg.error().error().cause, std::make_error_code(std::errc::timed_out));
  EXPECT_EQ(svg.error().error().message, "the font agent did not finish within 300 ms and was stopped");
  // Run 0000 was the offer of the resident mode.
  const std::string pid = testing::read_text(env.root() / "runs/0001/pid");
  ASSERT_FALSE(pid.empty());
  bool running = true;
  for (int i = 0; i < 500 && (running = process_running(pid.substr(0, pid.find('\n')))); ++i) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_FALSE(running);
}

// A stand-in for the resident mode that names its process in every document, and crashes or
// hangs on the family names "crash" and "hang".
constexpr const char* RESIDENT_STAND_IN = R"(#!/usr/bin/python3
import os, signal, sys, time
if sys.argv[1:] != ["--serve"]:
    sys.stdout.write("<svg one-shot/>")
    sys.exit(0)
out = sys.stdout.buffer
out.write(b"vexlo_agent serve 1\n")
out.flush()
requests = os.fdopen(3, "rb")
def number():
    line = requests.readline()
    if not line:
        sys.exit(0)
    return int(line)
while True:
    fields = [requests.read(number()) for _ in range(number())]
    if b"--family=crash" in fields:
        os.kill(os.getpid(), signal.SIGSEGV)
    if b"--family=hang" in fields:
        time.sleep(60)
    svg = b"<svg pid='%d'/>" % os.getpid()
    out.write(b"0 %d 0\n" % len(svg) + svg)
    out.flush()
)";

TEST(PreviewAgent, ResidentAgentIsRestartedAfterItDies) {
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  fs::create_directories(env.agent_path().parent_path());
  testing::write_text(env.agent_path(), RESIDENT_STAND_IN);
  fs::permissions(env.agent_path(), fs::perms::owner_all);
  AgentTimeLimits limits = agent_time_limits();
  limits.preview = 2s;
  set_agent_time_limits(limits);
  const auto preview = [&](const std::string& family) { return get_font_preview(vox, "", family, "", 12.0F); };
  const auto svg_of = [](int pid) { return "<svg pid='" + std::to_string(pid) + "'/>"; };

  const auto first = preview("a");
  ASSERT_TRUE(first.has_value()) << first.error().debug();
  const int pid = resident_preview_agent_pid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(first.value(), svg_of(pid));
  ASSERT_TRUE(preview("b").has_value());
  EXPECT_EQ(preview("b").value(), svg_of(pid)) << "one agent for all previews";

  // The preview that kills the agent fails as a crashed one-shot agent's does; the next one gets
  // a new agent, and the dead one is reaped.
  const auto crashed = preview("crash");
  ASSERT_FALSE(crashed.has_value());
  EXPECT_EQ(crashed.error().display(),
            "failed to generate SVG: process returned empty SVG: the font agent was killed by signal 11");
  EXPECT_EQ(resident_preview_agent_pid(), -1);
  EXPECT_FALSE(process_running(std::to_string(pid)));
  const auto after_crash = preview("a");
  const int restarted = resident_preview_agent_pid();
  ASSERT_TRUE(after_crash.has_value()) << after_crash.error().debug();
  EXPECT_NE(restarted, pid);
  EXPECT_EQ(after_crash.value(), svg_of(restarted));

  // A hanging preview keeps its time limit; the agent is killed, not left behind.
  limits.preview = 300ms;
  set_agent_time_limits(limits);
  const auto hung = preview("hang");
  ASSERT_FALSE(hung.has_value());
  EXPECT_EQ(hung.error().display(),
            "failed to generate SVG: the font agent did not finish within 300 ms and was stopped");
  EXPECT_FALSE(process_running(std::to_string(restarted)));
  limits.preview = 2s;
  set_agent_time_limits(limits);
  const auto after_hang = preview("a");
  ASSERT_TRUE(after_hang.has_value()) << after_hang.error().debug();
  EXPECT_EQ(after_hang.value(), svg_of(resident_preview_agent_pid()));
  EXPECT_TRUE(env.requests().empty());
}

// Started by a worker thread that then ends, the resident agent lives on: it is tied to this
// process, not to the thread that happened to start it.
TEST(PreviewAgent, ResidentAgentOutlivesTheThreadThatStartedIt) {
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  fs::create_directories(env.agent_path().parent_path());
  testing::write_text(env.agent_path(), RESIDENT_STAND_IN);
  fs::permissions(env.agent_path(), fs::perms::owner_all);
  std::optional<base::Result<std::string, FontError>> first;
  std::thread worker([&] { first.emplace(get_font_preview(vox, "", "a", "", 12.0F)); });
  worker.join();
  ASSERT_TRUE(first && first->has_value());
  const int pid = resident_preview_agent_pid();
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(process_running(std::to_string(pid)));
  const auto second = get_font_preview(vox, "", "b", "", 12.0F);
  ASSERT_TRUE(second.has_value()) << second.error().debug();
  EXPECT_EQ(second.value(), "<svg pid='" + std::to_string(pid) + "'/>");
}

// A resident agent stopped from outside takes no request. A request larger than the pipe holds
// (a caller's name of 200 KB) is written against the preview's deadline like the reply is read,
// and the preview goes to a fresh agent once the stopped one has been killed.
TEST(PreviewAgent, StoppedAgentCostsTheDeadlineAndAFreshAgentAnswers) {
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  fs::create_directories(env.agent_path().parent_path());
  testing::write_text(env.agent_path(), RESIDENT_STAND_IN);
  fs::permissions(env.agent_path(), fs::perms::owner_all);
  AgentTimeLimits limits = agent_time_limits();
  limits.preview = 1s;
  set_agent_time_limits(limits);
  ASSERT_TRUE(get_font_preview(vox, "", "a", "", 12.0F).has_value());
  const int stopped = resident_preview_agent_pid();
  ASSERT_GT(stopped, 0);
  ASSERT_EQ(::kill(stopped, SIGSTOP), 0);

  const auto svg = get_font_preview(vox, "", std::string(200'000, 'n'), "", 12.0F);
  ASSERT_TRUE(svg.has_value()) << svg.error().debug();
  const int fresh = resident_preview_agent_pid();
  EXPECT_NE(fresh, stopped);
  EXPECT_EQ(svg.value(), "<svg pid='" + std::to_string(fresh) + "'/>");
  EXPECT_FALSE(process_running(std::to_string(stopped)));
}

// An agent that dies on a request once (killed from outside, or ended with whatever killed it)
// says nothing about the font: the request goes to a fresh agent, and succeeds there.
TEST(PreviewAgent, CrashOnceIsRetriedWithAFreshAgent) {
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  fs::create_directories(env.agent_path().parent_path());
  std::string stand_in = RESIDENT_STAND_IN;
  const fs::path marker = env.root() / "crashed_once";
  stand_in.replace(stand_in.find("    if b\"--family=crash\" in fields:"), 0,
                   "    if b\"--family=once\" in fields and not os.path.exists(\"" + marker.string() + "\"):\n"
                   "        open(\"" + marker.string() + "\", \"w\").close()\n"
                   "        os.kill(os.getpid(), signal.SIGKILL)\n");
  testing::write_text(env.agent_path(), stand_in);
  fs::permissions(env.agent_path(), fs::perms::owner_all);
  const auto svg = get_font_preview(vox, "", "once", "", 12.0F);
  ASSERT_TRUE(svg.has_value()) << svg.error().debug();
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_EQ(svg.value(), "<svg pid='" + std::to_string(resident_preview_agent_pid()) + "'/>");
}

// The failures kept are keyed by a digest of the whole request: two names of 100 KB that differ in
// their last byte are two requests.
TEST(PreviewAgent, LongNamesAreToldApartToTheLastByte) {
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  // A failure is kept only for a file whose last change lies beyond its time stamp's tick.
  std::this_thread::sleep_for(3100ms);
  env.use_stand_in("if grep -q 'xa$' \"$run/args\"; then echo 'Missing glyphs.' >&2; exit 1; fi\nprintf '<svg/>'");
  const std::string failing = std::string(100'000, 'x') + "a";
  const std::string working = std::string(100'000, 'x') + "b";
  EXPECT_FALSE(get_font_preview(vox, "", failing, "", 12.0F).has_value());
  const auto svg = get_font_preview(vox, "", working, "", 12.0F);
  ASSERT_TRUE(svg.has_value()) << svg.error().debug();
  EXPECT_EQ(svg.value(), "<svg/>");
  const auto again = get_font_preview(vox, "", failing, "", 12.0F);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().display(), "failed to generate SVG: Missing glyphs.\n");
  EXPECT_EQ(preview_runs(env).size(), 2U);
}

TEST(PreviewAgent, AgentThatCannotBeStartedCarriesTheSystemError) {
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  env.use_stand_in(testing::PREVIEW_STAND_IN);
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
  PreviewEnv env;
  const std::string vox = catalogue_of(env, {"vox.ttf"}).front();
  const fs::path started = env.root() / "started";
  const fs::path release = env.root() / "release";
  env.use_stand_in("touch '" + started.string() + "'\n"
                   "i=0; while [ ! -e '" + release.string() + "' ] && [ $i -lt 300 ]; do sleep 0.02; i=$((i+1)); done\n"
                   "printf '<svg/>'");
  AgentTimeLimits limits = agent_time_limits();
  limits.preview = 60s;
  set_agent_time_limits(limits);

  std::atomic<bool> returned = false;
  std::optional<base::Result<std::string, FontError>> svg;
  std::thread preview([&] {
    svg.emplace(get_font_preview(vox, "", "", "", 12.0F));
    returned = true;
  });
  for (int i = 0; i < 3000 && !fs::exists(started) && !returned; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(fs::exists(started));
  {
    const auto cache = lock_catalogue();
    EXPECT_FALSE(returned);
    EXPECT_EQ(cache->fonts.count(vox), 1U);
  }
  testing::write_text(release, "");
  preview.join();
  ASSERT_TRUE(svg && svg->has_value());
  EXPECT_EQ(svg->value(), "<svg/>");
}

}  // namespace
}  // namespace font_lib
