// Collection through stand-in agents: shell scripts at the agent's location that record what
// they were asked and answer as a well-behaved, partial, broken or hanging agent would.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/file_stamp.h"
#include "catalogue/catalogue.h"
#include "catalogue/collection_progress.h"
#include "support/catalogue_env.h"
#include "support/log_capture.h"

namespace font_lib {
namespace {

using namespace std::chrono_literals;
using testing::AgentRequest;
using testing::CatalogueEnv;
using testing::LogCapture;
using testing::LogRecord;
using testing::STAND_IN_FACE;
using Level = spdlog::level::level_enum;

const std::vector<std::string> METADATA_ARGS{"-m", "--files_stdin"};

std::vector<std::string> numbered_paths(std::size_t count) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/fonts/%04zu.ttf", i);
    paths.emplace_back(name);
  }
  return paths;
}

std::vector<std::vector<std::string>> requested_lists(const CatalogueEnv& env) {
  std::vector<std::vector<std::string>> lists;
  for (const AgentRequest& request : env.requests()) {
    EXPECT_TRUE(request.readable);
    EXPECT_EQ(request.args, METADATA_ARGS);
    lists.push_back(request.paths);
  }
  return lists;
}

std::vector<std::size_t> sizes_of(const std::vector<std::vector<std::string>>& lists) {
  std::vector<std::size_t> sizes;
  for (const auto& list : lists) sizes.push_back(list.size());
  return sizes;
}

std::vector<std::string> texts_at(const LogCapture& capture, Level level) {
  std::vector<std::string> texts;
  for (const LogRecord& record : capture.records()) {
    if (record.level == level) texts.push_back(record.text);
  }
  return texts;
}

FontInfo stand_in_face(const std::string& postscript = "StandIn-Regular") {
  FontInfo face;
  face.family = "Stand In";
  face.style = "Regular";
  face.postscript = postscript;
  face.modified_at = 1;
  return face;
}

// Answers every request with one face of a path nobody asked for.
const std::string ANSWER_ONE =
    std::string("printf '%s' '{\"/answered.ttf\": [") + STAND_IN_FACE + "]}'";

// Answers that every path asked about has no faces, and adds one face of a path nobody asked for.
const std::string ANSWER_ALL =
    "printf '{'\n"
    "sed -n 's/^  \\(\".*\"\\),\\{0,1\\}$/\\1: [],/p' \"$run/stdin\"\n"
    "printf '%s' '\"/answered.ttf\": [" + std::string(STAND_IN_FACE) + "]}'";

// Answers a one-path request with one face of that path.
const std::string ANSWER_THE_SINGLE_PATH =
    "p=$(sed -n 2p \"$run/stdin\" | sed 's/^  //')\n"
    "printf '{%s: [%s]}' \"$p\" '" + std::string(STAND_IN_FACE) + "'";

void expect_all_stamped(const Cache& cache, const std::vector<std::string>& paths) {
  for (const auto& path : paths) EXPECT_EQ(cache.fonts_cached_at.count(path), 1U) << path;
}

// Gone, or a zombie waiting for whoever inherited it (a grandchild of ours goes to init).
bool process_running(pid_t pid) {
  const std::string stat = testing::read_text("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool stops_running(pid_t pid) {
  for (int i = 0; i < 500 && process_running(pid); ++i) std::this_thread::sleep_for(20ms);
  return !process_running(pid);
}

TEST(Collection, EmptyListStartsNoAgent) {
  CatalogueEnv env;
  env.use_stand_in(ANSWER_ONE);
  LogCapture capture;
  Catalogue cache;
  cache.cache_fonts({});
  EXPECT_EQ(capture.records(),
            (std::vector<LogRecord>{{Level::info, "[fonts] trying in batches of 100..."}}));
  EXPECT_TRUE(env.requests().empty());
  EXPECT_EQ(cache, Cache{});
}

TEST(Collection, ListLengthDecidesTheRuns) {
  struct Case {
    std::size_t paths;
    std::string behaviour;
    std::vector<std::size_t> runs;
    bool tries_batches;
  };
  // A whole list (more than one batch) is answered {}, which answers for none of its paths; a
  // batch is answered for every path.
  const std::string whole_list_fails = "if [ \"$count\" -gt 100 ]; then printf '{}'; exit 0; fi\n" + ANSWER_ALL;
  const std::vector<Case> cases{
      {250, whole_list_fails, {250, 100, 100, 50}, true},
      {99, ANSWER_ALL, {99}, true},
      {100, ANSWER_ALL, {100}, false},
      {250, ANSWER_ALL, {250}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.paths) + " paths");
    CatalogueEnv env;
    env.use_stand_in(c.behaviour);
    LogCapture capture;
    const auto paths = numbered_paths(c.paths);
    Catalogue cache;
    cache.cache_fonts(paths);

    const auto lists = requested_lists(env);
    ASSERT_EQ(sizes_of(lists), c.runs);
    // Batches are consecutive chunks in list order.
    std::vector<std::string> batched;
    for (std::size_t i = c.runs.size() > 1 ? 1 : 0; i < lists.size(); ++i) {
      batched.insert(batched.end(), lists[i].begin(), lists[i].end());
    }
    EXPECT_EQ(batched, paths);
    EXPECT_EQ(texts_at(capture, Level::info),
              c.tries_batches ? std::vector<std::string>{"[fonts] trying in batches of 100..."}
                              : std::vector<std::string>{});
    EXPECT_TRUE(texts_at(capture, Level::warn).empty());
    // An answer for a path nobody asked for is merged all the same.
    EXPECT_EQ(cache.fonts, (FontMap{{"/answered.ttf", {stand_in_face()}}}));
    EXPECT_EQ(cache.fonts_cached_at.size(), c.paths);
    expect_all_stamped(cache, paths);
  }
}

using Report = std::pair<std::size_t, std::size_t>;  // done, total

std::vector<Report>& progress_reports() {
  static std::vector<Report> reports;
  return reports;
}

// Progress counts the files whose run is over, from none to all, whichever way they were read.
TEST(Collection, ProgressCountsFilesWhoseRunIsOver) {
  struct Case {
    std::size_t paths;
    std::string behaviour;
    std::vector<std::size_t> done;  // empty: every count from 0 to `paths`
  };
  // {} answers for none of the paths asked about.
  const std::string whole_list_fails = "if [ \"$count\" -gt 100 ]; then printf '{}'; exit 0; fi\n" + ANSWER_ALL;
  const std::string batches_fail = "if [ \"$count\" -gt 1 ]; then printf '{}'; exit 0; fi\n" + ANSWER_ALL;
  const std::vector<Case> cases{
      {0, ANSWER_ALL, {}},
      {250, ANSWER_ALL, {0, 250}},
      {250, whole_list_fails, {0, 100, 200, 250}},
      {150, batches_fail, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.paths) + " paths");
    CatalogueEnv env;
    env.use_stand_in(c.behaviour);
    progress_reports().clear();
    {
      const ScopedCollectionProgress observe(
          [](std::size_t done, std::size_t total) noexcept { progress_reports().emplace_back(done, total); });
      Catalogue cache;
      cache.cache_fonts(numbered_paths(c.paths));
    }
    report_collection_progress(1, 1);  // the observer is gone with its scope
    std::vector<Report> expected;
    for (const std::size_t done : c.done) expected.emplace_back(done, c.paths);
    if (c.done.empty() && c.paths > 0) {
      for (std::size_t done = 0; done <= c.paths; ++done) expected.emplace_back(done, c.paths);
    }
    EXPECT_EQ(progress_reports(), expected);
  }
}

// A batch answered for none of its paths is asked about one path at a time. A path the agent
// still does not answer for gets no verdict: it keeps its faces and stays unstamped, to be asked
// about again at the next update.
TEST(Collection, EmptyBatchAnswerFallsBackToOneRunPerPath) {
  CatalogueEnv env;
  env.use_stand_in(
      "if [ \"$count\" -gt 1 ] || grep -q bad \"$run/stdin\"; then printf '{}'; exit 0; fi\n" +
      ANSWER_THE_SINGLE_PATH);
  LogCapture capture;
  const std::vector<std::string> paths{"/fonts/a.ttf", "/fonts/b \"quoted\".ttf", "/fonts/bad.ttf"};
  Catalogue cache;
  const FontInfo old_face = stand_in_face("Old-Face");
  cache.fonts["/fonts/bad.ttf"] = {old_face};
  cache.cache_fonts(paths);

  EXPECT_EQ(requested_lists(env), (std::vector<std::vector<std::string>>{
                                      paths, {paths[0]}, {paths[1]}, {paths[2]}}));
  EXPECT_EQ(texts_at(capture, Level::warn),
            (std::vector<std::string>{
                R"([fonts] failed to cache batch of fonts: ["/fonts/a.ttf", "/fonts/b \"quoted\".ttf", "/fonts/bad.ttf"])",
                R"([fonts] failed to parse font: "/fonts/bad.ttf")"}));
  EXPECT_EQ(cache.fonts, (FontMap{{paths[0], {stand_in_face()}},
                                  {paths[1], {stand_in_face()}},
                                  {paths[2], {old_face}}}));
  expect_all_stamped(cache, {paths[0], paths[1]});
  EXPECT_EQ(cache.fonts_cached_at.count(paths[2]), 0U);
}

// An answer for some paths of a batch is a verdict on those; the others are asked about alone.
TEST(Collection, PartialAnswerIsAVerdictOnWhatItListsInOrder) {
  CatalogueEnv env;
  std::vector<FontInfo> three{stand_in_face("Third"), stand_in_face("First"), stand_in_face("Second")};
  std::string answer = "printf '%s' '{\"/fonts/a.ttf\": [";
  for (std::size_t i = 0; i < three.size(); ++i) {
    std::string face = STAND_IN_FACE;
    face.replace(face.find("StandIn-Regular"), 15, three[i].postscript);
    answer += (i > 0 ? ", " : "") + face;
  }
  env.use_stand_in("if [ \"$count\" -eq 1 ]; then\n" + ANSWER_ALL + "\nexit 0\nfi\n" + answer + "]}'");
  LogCapture capture;
  const std::vector<std::string> paths{"/fonts/a.ttf", "/fonts/b.ttf", "/fonts/c.ttf"};
  Catalogue cache;
  cache.fonts["/fonts/a.ttf"] = {stand_in_face("Only")};
  cache.fonts["/fonts/b.ttf"] = {stand_in_face("Gone")};
  cache.cache_fonts(paths);

  EXPECT_EQ(sizes_of(requested_lists(env)), (std::vector<std::size_t>{3, 1, 1}));
  EXPECT_EQ(texts_at(capture, Level::warn),
            std::vector<std::string>{R"([fonts] failed to cache batch of fonts: ["/fonts/b.ttf", "/fonts/c.ttf"])"});
  // b has no faces now: its old one goes.
  EXPECT_EQ(cache.fonts, (FontMap{{"/fonts/a.ttf", three}, {"/answered.ttf", {stand_in_face()}}}));
  expect_all_stamped(cache, paths);
}

// An agent that crashes, exits with an error, overflows its cap or writes what is no answer gives
// no answer, and says so in the log; its own reports on standard error are logged as well, and
// nothing else it writes there.
TEST(Collection, BrokenAgentsGiveEmptyAnswersAndAreLogged) {
  struct Case {
    const char* name;
    std::string behaviour;
    bool answered;
    std::string warning;  // the last one
  };
  const std::string answer_a = std::string("printf '%s' '{\"/fonts/a.ttf\": [") + STAND_IN_FACE + "]}'";
  const std::vector<Case> cases{
      {"crashes", "kill -SEGV $$", false, "[fonts] font agent was killed by signal 11 on 1 path(s); its answer was dropped"},
      {"crashes after answering", answer_a + "\nkill -SEGV $$", false,
       "[fonts] font agent was killed by signal 11 on 1 path(s); its answer was dropped"},
      {"prints garbage", R"(printf '\377\376garbage {')", false,
       "[fonts] font agent's answer on 1 path(s) cannot be read; it was dropped"},
      {"stops mid-answer", R"(printf '{"/fonts/a.ttf": [')", false,
       "[fonts] font agent's answer on 1 path(s) cannot be read; it was dropped"},
      {"answers with trailing text", answer_a + "\nprintf ' and more'", false,
       "[fonts] font agent's answer on 1 path(s) cannot be read; it was dropped"},
      {"prints nothing", "exit 0", false, "[fonts] font agent's answer on 1 path(s) cannot be read; it was dropped"},
      {"exits with an error after answering", answer_a + "\nexit 3", false,
       "[fonts] font agent exited with status 3 on 1 path(s); its answer was dropped"},
      {"nests its answer a million deep",
       R"(printf '{"/fonts/a.ttf": ['; head -c 1000000 /dev/zero | tr '\0' '['; head -c 1000000 /dev/zero | tr '\0' ']'; printf ']}')",
       false, "[fonts] font agent's answer on 1 path(s) cannot be read; it was dropped"},
      {"writes past its cap", "printf '{\"/fonts/a.ttf\": []'; head -c 5000000 /dev/zero | tr '\\0' ' '; printf '}'", false,
       "[fonts] font agent wrote more than 4259840 bytes about 1 path(s); its answer was dropped"},
      {"writes 2 MB to stderr first", "head -c 2000000 /dev/zero | tr '\\0' e >&2\n" + answer_a, true, ""},
      {"reports on standard error", "printf 'vexlo_agent: left \\033[31mout\\n' >&2\n" + answer_a, true,
       "[fonts] font agent: left \\x1b[31mout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueEnv env;
    env.use_stand_in(c.behaviour);
    LogCapture capture;
    const FontMap answer = Catalogue::get_font_infos_for_paths({"/fonts/a.ttf"});
    const FontMap expected =
        c.answered ? FontMap{{"/fonts/a.ttf", {stand_in_face()}}} : FontMap{};
    EXPECT_EQ(answer, expected);
    const auto warned = texts_at(capture, Level::warn);
    if (c.warning.empty()) {
      EXPECT_TRUE(warned.empty()) << ::testing::PrintToString(warned);
    } else {
      ASSERT_FALSE(warned.empty());
      EXPECT_EQ(warned.back(), c.warning);
    }
    EXPECT_EQ(env.requests().size(), 1U);
  }
}

TEST(Collection, InvalidUtf8InAnAnswerBecomesReplacementCharacters) {
  CatalogueEnv env;
  std::string face = STAND_IN_FACE;
  face.replace(face.find("Stand In"), 8, "Caf\\351 \\300\\257");
  env.use_stand_in("printf '{\"/fonts/a.ttf\": [" + face + "]}'");
  const FontMap answer = Catalogue::get_font_infos_for_paths({"/fonts/a.ttf"});
  ASSERT_EQ(answer.count("/fonts/a.ttf"), 1U);
  EXPECT_EQ(answer.at("/fonts/a.ttf").at(0).family, "Caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Collection, AgentThatCannotBeStartedGivesEmptyAnswer) {
  CatalogueEnv env;
  env.use_stand_in(ANSWER_ONE);
  testing::fs::permissions(env.agent_path(), testing::fs::perms::owner_read |
                                                 testing::fs::perms::owner_write);
  LogCapture capture;
  EXPECT_EQ(Catalogue::get_font_infos_for_paths({"/fonts/a.ttf"}), FontMap{});
  EXPECT_EQ(capture.records(),
            (std::vector<LogRecord>{
                {Level::warn, "[fonts] failed to start the font agent: Permission denied (os error 13)"}}));
}

// A host that ignores SIGCHLD has its children reaped by the system, so waiting fails.
TEST(Collection, FailedWaitIsLoggedAsAnError) {
  CatalogueEnv env;
  env.use_stand_in(ANSWER_ONE);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
  LogCapture capture;
  const FontMap answer = Catalogue::get_font_infos_for_paths({"/fonts/a.ttf"});
  ::sigaction(SIGCHLD, &previous, nullptr);
  EXPECT_EQ(answer, FontMap{});
  EXPECT_EQ(capture.records(),
            (std::vector<LogRecord>{
                {Level::err, "[fonts] error parsing font metadata: No child processes (os error 10)"}}));
}

TEST(Collection, HangingAgentIsKilledWithWhatItStartedAndReaped) {
  CatalogueEnv env;
  AgentTimeLimits limits;
  limits.single_path = 1s;
  set_agent_time_limits(limits);
  env.use_stand_in("echo $$ > \"$run/pid\"\nsleep 60 &\necho $! > \"$run/child\"\nwait");
  LogCapture capture;
  EXPECT_EQ(Catalogue::get_font_infos_for_paths({"/fonts/a.ttf"}), FontMap{});
  EXPECT_EQ(capture.records(),
            (std::vector<LogRecord>{
                {Level::warn, "[fonts] font agent timed out after 1000 ms on 1 path(s); it was stopped"}}));
  const auto run = env.root() / "runs/0000";
  const pid_t agent = std::stoi(testing::read_text(run / "pid"));
  const pid_t sleeper = std::stoi(testing::read_text(run / "child"));
  // Reaped by us: the id is free again, not a zombie.
  EXPECT_EQ(::kill(agent, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_TRUE(stops_running(sleeper));
}

// The whole list, the batch holding the file and the file alone each time out once; every other
// path is still collected. The hanging one is a verdict: stamped, with the agent that failed on
// it, so that no process asks again until the file or the agent changes.
TEST(Collection, HangingFileIsNarrowedDownAndStampedWithTheAgent) {
  CatalogueEnv env;
  AgentTimeLimits limits;
  // Wide enough that only the hanging file times out on a loaded machine, where each of the
  // hundred single-path runs starts a shell.
  limits.whole_list_base = 3000ms;
  limits.whole_list_per_path = 0ms;
  limits.whole_list_max = 3000ms;
  limits.batch = 2000ms;
  limits.single_path = 1000ms;
  set_agent_time_limits(limits);
  env.use_stand_in("if grep -q hang \"$run/stdin\"; then exec sleep 60; fi\n" + ANSWER_ALL);
  auto paths = numbered_paths(250);
  paths[120] = env.add_fixture("question_mac.ttf", "hang.ttf");
  LogCapture capture;
  Catalogue cache;
  cache.cache_fonts(paths);

  // The batch's other paths are answered by the agent alone, then the hanging one times out.
  std::vector<std::size_t> expected_runs{250, 100, 100};
  expected_runs.insert(expected_runs.end(), 100, 1);
  expected_runs.push_back(50);
  EXPECT_EQ(sizes_of(requested_lists(env)), expected_runs);
  const auto warnings = texts_at(capture, Level::warn);
  ASSERT_EQ(warnings.size(), 5U) << ::testing::PrintToString(warnings);
  EXPECT_EQ(warnings[0], "[fonts] font agent timed out after 3000 ms on 250 path(s); it was stopped");
  EXPECT_EQ(warnings[1], "[fonts] font agent timed out after 2000 ms on 100 path(s); it was stopped");
  EXPECT_TRUE(warnings[2].starts_with(R"([fonts] failed to cache batch of fonts: ["/fonts/0100.ttf", )"));
  EXPECT_EQ(warnings[3], "[fonts] font agent timed out after 1000 ms on 1 path(s); it was stopped");
  EXPECT_EQ(warnings[4], "[fonts] font agent timed out on \"" + paths[120] +
                             "\"; it is left out until the file or the agent changes");
  expect_all_stamped(cache, paths);
  ASSERT_EQ(cache.fonts_read_from.count(paths[120]), 1U);
  const auto& failed_agent = cache.fonts_read_from.at(paths[120]).failed_agent;
  ASSERT_TRUE(failed_agent.has_value());
  EXPECT_EQ(*failed_agent, file_identity(*base::file_stamp(env.agent_path().string())));
  EXPECT_EQ(cache.fonts, (FontMap{{"/answered.ttf", {stand_in_face()}}}));
}

}  // namespace
}  // namespace font_lib
