// Font agents that cannot answer: not startable (an update of the app in progress, no descriptors
// left), crashing, killed, hanging, or writing what is no answer (nested past any reason, past
// its cap, cut short). None of it is a verdict on a font. Each row starts from a catalogue with
// three fonts whose files have changed since; the update with the hostile agent must not crash,
// must keep every face and every stamp as they were, and the next update with a sound agent must
// collect the files. Then the verdicts an agent does give on one file alone, and the agent's
// lifeline to the app.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "agent_client/agent_time_limits.h"
#include "agent_client/child_process.h"
#include "base/text.h"
#include "cache_file/font_cache.h"
#include "catalogue/font_catalogue.h"
#include "catalogue/testing/reset_catalogue.h"
#include "catalogue_checks.h"
#include "support/catalogue_env.h"
#include "support/log_capture.h"
#include "test_seams/agent_seams.h"

#ifndef VEXLO_GET_FONTS_PROGRAM
#error "the build passes the path of the getFonts program"
#endif

namespace faults {
namespace {

using namespace std::chrono_literals;
using font_lib::testing::CatalogueEnv;
using font_lib::testing::LogCapture;
using font_lib::testing::read_text;
using font_lib::testing::write_text;
using Level = spdlog::level::level_enum;

std::string all_fonts_json() { return font_lib::get_all_fonts_json(); }

void touch_status(const std::vector<std::string>& paths) {
  font_lib::testing::wait_for_next_second();
  for (const auto& path : paths) fs::permissions(path, fs::perms::group_write, fs::perm_options::add);
}

bool logged(const LogCapture& capture, Level level, const std::string& start) {
  for (const auto& record : capture.records()) {
    if (record.level == level && record.text.starts_with(start)) return true;
  }
  return false;
}

// Brings about a state of the host for the length of one call.
struct HostState {
  std::function<void()> enter;
  std::function<void()> leave;
};

struct Row {
  const char* name;
  std::string behaviour;  // the stand-in's; empty for the real agent
  std::function<void(const CatalogueEnv&)> after_placing;  // may be empty
  HostState host;                                         // may be empty
  std::string warning;  // a warning the update logs, by its start
};

TEST(HostileAgent, NoVerdictIsStoredAndTheNextUpdateCollects) {
  rlimit saved_files{};
  ::getrlimit(RLIMIT_NOFILE, &saved_files);
  struct sigaction saved_sigchld {};
  const std::vector<Row> rows{
      {"not executable (an update of the app in progress)", RUN_REAL_AGENT,
       [](const CatalogueEnv& env) { fs::permissions(env.agent_path(), fs::perms::owner_read | fs::perms::owner_write); },
       {}, "[fonts] failed to start the font agent: Permission denied"},
      {"no descriptors left", RUN_REAL_AGENT, [](const CatalogueEnv&) {},
       {[&] {
          // Room for what is open now and not for the pipes to the agent.
          std::size_t open = 0;
          for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++open;
          const rlimit few{open + 1, saved_files.rlim_max};
          ::setrlimit(RLIMIT_NOFILE, &few);
        },
        [&] { ::setrlimit(RLIMIT_NOFILE, &saved_files); }},
       "[fonts] failed to start the font agent: Too many open files"},
      {"a host that reaps our children", RUN_REAL_AGENT, [](const CatalogueEnv&) {},
       {[&] {
          struct sigaction ignore {};
          ignore.sa_handler = SIG_IGN;
          ::sigaction(SIGCHLD, &ignore, &saved_sigchld);
        },
        [&] { ::sigaction(SIGCHLD, &saved_sigchld, nullptr); }},
       ""},
      {"crashes on every request", "kill -SEGV $$", {}, {}, "[fonts] font agent is not usable now; 3 path(s)"},
      {"killed from outside on every request", "kill -KILL $$", {}, {}, "[fonts] font agent is not usable now; 3 path(s)"},
      {"hangs on every request", "exec sleep 60", {}, {}, "[fonts] font agent is not usable now; 3 path(s)"},
      {"answers nested a million deep",
       R"(printf '{"x": '; head -c 1000000 /dev/zero | tr '\0' '['; head -c 1000000 /dev/zero | tr '\0' ']'; printf '}')",
       {}, {}, "[fonts] font agent's answer on 3 path(s) cannot be read"},
      {"answers what is no JSON", R"(printf '\377{"')", {}, {}, "[fonts] font agent's answer on 3 path(s) cannot be read"},
      {"answers past its cap", "head -c 20000000 /dev/zero | tr '\\0' ' '", {}, {},
       "[fonts] font agent wrote more than 12648448 bytes about 3 path(s)"},
      {"exits with an error after a sound answer", RUN_REAL_AGENT.substr(5) + "\nexit 1", {}, {},
       "[fonts] font agent exited with status 1 on 3 path(s)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CatalogueEnv env;
    font_lib::AgentTimeLimits limits;
    limits.batch = 1500ms;
    limits.single_path = 1000ms;
    font_lib::set_agent_time_limits(limits);
    env.use_real_agent();
    const std::vector<std::string> paths{env.add_fixture("question_mac.ttf"), env.add_fixture("variable.ttf"),
                                         env.add_fixture("collection.ttc")};
    const auto before = fonts_in(all_fonts_json());
    ASSERT_EQ(before, faces_of(paths));
    const auto stored_before = stored_cache(env).value();

    touch_status(paths);
    fs::remove(env.agent_path());
    env.use_stand_in(row.behaviour);
    if (row.after_placing) row.after_placing(env);
    {
      LogCapture capture;
      if (row.host.enter) row.host.enter();
      const auto during = fonts_in(all_fonts_json());
      if (row.host.leave) row.host.leave();
      EXPECT_EQ(during, before);
      if (!row.warning.empty()) {
        EXPECT_TRUE(logged(capture, Level::warn, row.warning));
      }
    }
    const auto stored = stored_cache(env);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->fonts, stored_before.fonts);
    EXPECT_EQ(stored->fonts_cached_at, stored_before.fonts_cached_at);
    EXPECT_EQ(stored->fonts_read_from, stored_before.fonts_read_from);
    EXPECT_EQ(stored->modified_fonts, stored_before.modified_fonts);

    fs::remove(env.agent_path());
    env.use_real_agent();
    EXPECT_EQ(fonts_in(all_fonts_json()), faces_of(paths));
    EXPECT_EQ(stored_cache(env).value().fonts, faces_of(paths));
  }
}

// An agent that cannot be started from the very first call lists nothing, stores nothing, and
// the first call after it can be started lists every font.
TEST(HostileAgent, AgentBrokenFromTheFirstStartHidesNoFontForGood) {
  CatalogueEnv env;
  env.use_stand_in(RUN_REAL_AGENT);
  fs::permissions(env.agent_path(), fs::perms::owner_read | fs::perms::owner_write);
  const std::vector<std::string> paths{env.add_fixture("question_mac.ttf"), env.add_fixture("variable.ttf")};
  EXPECT_EQ(fonts_in(all_fonts_json()), FontMap{});
  EXPECT_EQ(fonts_in(all_fonts_json()), FontMap{});
  font_lib::reset_catalogue_for_testing();
  EXPECT_EQ(fonts_in(all_fonts_json()), FontMap{});
  EXPECT_TRUE(stored_cache(env).value().fonts_cached_at.empty());

  fs::permissions(env.agent_path(), fs::perms::owner_all);
  EXPECT_EQ(fonts_in(all_fonts_json()), faces_of(paths));
}

// The agent crashes on one file, and only when asked about it: once asked about it alone, while it
// answers for the others, that is a verdict on the file. It is left out, not asked for again in
// this process or the next, until the agent is replaced.
TEST(HostileAgent, CrashOnOneFileAloneIsAVerdictTiedToTheAgent) {
  CatalogueEnv env;
  const std::vector<std::string> paths{env.add_fixture("question_mac.ttf"), env.add_fixture("variable.ttf"),
                                       env.add_fixture("collection.ttc", "crashing.ttc")};
  const std::string crashing = "if grep -q crashing \"$run/stdin\"; then kill -SEGV $$; fi\n" + RUN_REAL_AGENT;
  env.use_stand_in(crashing);
  LogCapture capture;
  EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({paths[0], paths[1]}));
  EXPECT_TRUE(logged(capture, Level::warn,
                     "[fonts] font agent failed on " + base::quoted(paths[2]) +
                         "; it is left out until the file or the agent changes"));
  const std::size_t runs = env.requests().size();
  EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({paths[0], paths[1]}));
  font_lib::reset_catalogue_for_testing();
  EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({paths[0], paths[1]}));
  EXPECT_EQ(env.requests().size(), runs);

  fs::remove(env.agent_path());
  env.use_stand_in(RUN_REAL_AGENT);  // the app updated, with an agent that reads the file
  EXPECT_EQ(fonts_in(all_fonts_json()), faces_of(paths));
}

bool process_running(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool stops_running(pid_t pid) {
  for (int i = 0; i < 1000 && process_running(pid); ++i) std::this_thread::sleep_for(20ms);
  return !process_running(pid);
}

// An app killed outright while the agent is stuck: the agent ends with it, though its standard
// input is held open by another process and it would otherwise wait for ever.
TEST(HostileAgent, AgentOfAKilledAppEnds) {
  CatalogueEnv env;
  env.add_fixture("question_mac.ttf");
  const fs::path fifo = env.root() / "held_input";
  env.use_stand_in("echo $PPID > \"$run/app\"\necho $$ > \"$run/agent\"\n"
                   "mkfifo '" + fifo.string() + "'\n"
                   "sleep 600 > '" + fifo.string() + "' &\n"
                   "exec '" + VEXLO_AGENT_PATH + "' \"$@\" < '" + fifo.string() + "'");
  std::thread app([] { static_cast<void>(font_lib::run_child({VEXLO_GET_FONTS_PROGRAM}, {}, 600s)); });
  const fs::path run = env.root() / "runs/0000";
  for (int i = 0; i < 3000 && !fs::exists(run / "agent"); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(fs::exists(run / "agent"));
  std::this_thread::sleep_for(200ms);  // until the agent is the program at that id
  const pid_t app_pid = std::stoi(read_text(run / "app"));
  const pid_t agent_pid = std::stoi(read_text(run / "agent"));
  ASSERT_TRUE(process_running(agent_pid));
  ASSERT_EQ(::kill(app_pid, SIGKILL), 0);
  app.join();
  EXPECT_TRUE(stops_running(agent_pid));
  ::kill(-agent_pid, SIGKILL);  // the holder of its input
}

}  // namespace
}  // namespace faults
