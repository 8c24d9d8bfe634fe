// Hostile or broken state files and homes for the launcher: nested 10,000 deep, 100 MB large,
// not a file at all, and no home folder. Each run ends with exit status 0 and the browser opened
// with the bucket that the file's (un)usability calls for; the app only when an entry matches.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "forked_child.h"
#include "launcher_env.h"

#ifndef VEXLO_UNIVERSAL_LINKS_BINARY
#error "the build passes the launcher's path"
#endif

namespace faults {
namespace {

namespace fs = std::filesystem;
using test_support::Invocation;

constexpr const char* kLink = "https://vexlo.test/design/abc";
const std::string kToApp = "vexlo://design/abc?" + added_items("V");
const std::string kToBrowser = std::string(kLink) + "?" + added_items("bl");

class HostileStateFile : public LauncherEnv {
 protected:
  // Runs the launcher on kLink and checks that it opened `expected` and nothing else.
  void expect_opens(const std::string& expected, std::chrono::milliseconds limit = 20s) {
    const auto start = std::chrono::steady_clock::now();
    const LauncherOutcome outcome = launch(VEXLO_UNIVERSAL_LINKS_BINARY, {kLink}, {}, limit);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("[  figure  ] the launcher ran %.0f ms\n", took.count());
    EXPECT_EQ(outcome.run.exit_status, 0);
    EXPECT_TRUE(outcome.every_line_a_record) << outcome.run.stderr_text;
    EXPECT_EQ(outcome.opened, std::vector<Invocation>{{expected}});
  }
};

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

std::string nested_objects(std::size_t depth) {
  std::string json;
  for (std::size_t i = 0; i < depth; ++i) json += "{\"a\":";
  return json + "1" + std::string(depth, '}');
}

TEST_F(HostileStateFile, NestedTenThousandDeepIsUnusable) {
  const struct {
    const char* name;
    std::string json;
  } cases[] = {
      {"arrays in a key the launcher ignores",
       "{\"apps\":[" + entry("https://vexlo.test") + "],\"x\":" + nested_arrays(10'000) + "}"},
      {"objects in a key of the matching entry",
       "{\"apps\":[{\"x\":" + nested_objects(10'000) + "," + entry("https://vexlo.test").substr(1) + "]}"},
      {"the whole file", nested_arrays(10'000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_state(c.json);
    expect_opens(kToBrowser);
  }
}

// Written in pieces so that the test itself does not hold 100 MB more than once.
void write_large_state(const fs::path& path, const std::string& head, std::size_t padding,
                       const std::string& tail) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << head;
  const std::string block(1 << 20, 'x');
  for (std::size_t written = 0; written < padding; written += block.size()) out << block;
  out << tail;
}

TEST_F(HostileStateFile, OneHundredMegabytesAreReadWhole) {
  constexpr std::size_t kPadding = std::size_t{100} << 20;
  const std::string apps = "\"apps\":[" + entry("https://vexlo.test") + "]";
  const struct {
    const char* name;
    std::string head;
    std::string tail;
    const std::string& opened;
  } cases[] = {
      {"the entry after 100 MB in a key the launcher ignores", "{\"padding\":\"", "\"," + apps + "}",
       kToApp},
      {"the same, cut short", "{\"padding\":\"", "\"," + apps, kToBrowser},
      {"100 MB of one user's identifier in the entry", "{\"apps\":[{\"authedUserIDs\":[\"",
       "\"]," + entry("https://vexlo.test").substr(1) + "]}", kToApp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_large_state(state_file(), c.head, kPadding, c.tail);
    expect_opens(c.opened, 120s);
    fs::remove(state_file());
  }
}

TEST_F(HostileStateFile, StateFileThatIsNoFileGivesBucketBl) {
  const struct {
    const char* name;
    std::function<void(const fs::path& file)> plant;
  } cases[] = {
      {"a folder", [](const fs::path& file) { fs::create_directories(file); }},
      {"a FIFO without a writer",
       [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a dangling link", [](const fs::path& file) { fs::create_symlink("nowhere", file); }},
      {"a link to a device that never ends",
       [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
      {"the app's folder is a file",
       [](const fs::path& file) { test_support::write_file(file.parent_path(), "a file"); }},
      {"unreadable", [](const fs::path& file) {
         test_support::write_file(file, "{\"apps\":[]}", fs::perms::none);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home());
    fs::create_directories(state_file().parent_path());
    c.plant(state_file());
    expect_opens(kToBrowser);
  }
}

// No HOME and a user id without an entry in the user database: there is no state file to read,
// so the link opens in the browser with bucket "bl".
TEST_F(HostileStateFile, NoHomeAndNoUserEntryOpensTheBrowser) {
  if (!is_privileged()) GTEST_SKIP() << "switching to a user id without an entry needs root";
  constexpr uid_t kUnknownUid = 54321;
  ASSERT_EQ(::getpwuid(kUnknownUid), nullptr);
  write_state("{\"apps\":[" + entry("https://vexlo.test") + "]}");
  for (const auto& entry : fs::recursive_directory_iterator(temp_.path())) {
    ASSERT_EQ(::lchown(entry.path().c_str(), kUnknownUid, kUnknownUid), 0);
  }
  ASSERT_EQ(::lchown(temp_.path().c_str(), kUnknownUid, kUnknownUid), 0);
  expect_child_passes(
      [&] {
        // Not inherited through fork: the openers the launcher leaves behind must come to us.
        test_support::become_subreaper();
        ASSERT_EQ(::setgroups(0, nullptr), 0);
        ASSERT_EQ(::setgid(kUnknownUid), 0);
        ASSERT_EQ(::setuid(kUnknownUid), 0);
        const LauncherOutcome outcome =
            launch(VEXLO_UNIVERSAL_LINKS_BINARY, {kLink}, {{"HOME", ""}});
        EXPECT_EQ(outcome.run.exit_status, 0);
        EXPECT_EQ(outcome.records, std::vector<std::string>{kStartup});
        EXPECT_EQ(outcome.opened, std::vector<Invocation>{{kToBrowser}});
      },
      60s);
}

}  // namespace
}  // namespace faults
