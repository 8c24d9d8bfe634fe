// How long the launcher takes from its process start to starting the opener for one link that
// goes to the desktop app. Beside it, the same measure for starting the opener directly: the
// floor that process creation alone sets on this machine. Another build of the launcher (an
// older one, say) can be named as the first argument; it is measured in the same run.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifndef VEXLO_UNIVERSAL_LINKS_BINARY
#error "the build passes the launcher's path"
#endif
#ifndef VEXLO_BENCH_OPENER
#error "the build passes the recording opener's path"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRuns = 41;

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Starts `argv` with this process's environment plus `extra`, stdio on /dev/null.
pid_t start(const std::vector<std::string>& argv_strings, const std::vector<std::string>& extra) {
  std::vector<std::string> env_strings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view inherited = *entry;
    const bool overridden = std::any_of(extra.begin(), extra.end(), [inherited](const std::string& e) {
      return inherited.substr(0, inherited.find('=') + 1) == e.substr(0, e.find('=') + 1);
    });
    if (!overridden) env_strings.emplace_back(inherited);
  }
  env_strings.insert(env_strings.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = argv_strings;
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// Waits for every child (the launcher, and the opener it left to us as subreaper).
bool reap_all(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const pid_t pid = waitpid(-1, nullptr, WNOHANG);
    if (pid < 0 && errno == ECHILD) return true;
    if (pid == 0 && std::chrono::steady_clock::now() > deadline) return false;
    if (pid == 0) std::this_thread::sleep_for(1ms);
  }
}

std::optional<long long> read_record(const fs::path& record) {
  std::ifstream file(record);
  long long value = 0;
  if (!(file >> value)) return std::nullopt;
  return value;
}

// One sample in milliseconds, or nothing when a run failed or overran its time limit.
std::optional<double> sample(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                             const fs::path& record) {
  fs::remove(record);
  const long long started = monotonic_ns();
  const pid_t pid = start(argv, env);
  if (pid < 0) return std::nullopt;
  if (!reap_all(15s)) {
    kill(pid, SIGKILL);
    return std::nullopt;
  }
  const std::optional<long long> opened = read_record(record);
  if (!opened) return std::nullopt;
  return static_cast<double>(*opened - started) / 1e6;
}

void report(const char* what, std::vector<double> samples) {
  if (samples.empty()) {
    std::printf("%-44s no successful run\n", what);
    return;
  }
  std::sort(samples.begin(), samples.end());
  std::printf("%-44s min %7.2f ms   median %7.2f ms   (%zu runs)\n", what, samples.front(),
              samples[samples.size() / 2], samples.size());
}

}  // namespace

int main(int argc, char** argv) {
  prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  char pattern[] = "/tmp/vexlo-launcher-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  const fs::path home = root / "home";
  const fs::path bin = root / "bin";
  const fs::path record = root / "opened";
  fs::create_directories(home / "Library/Application Support/Vexlo");
  fs::create_directories(bin);
  fs::create_symlink(VEXLO_BENCH_OPENER, bin / "xdg-open");
  std::ofstream(root / "Vexlo.app") << "";
  std::ofstream(home / "Library/Application Support/Vexlo/desktop_state.json")
      << R"({"apps":[{"appOrigin":"https://vexlo.test","executablePath":")" << (root / "Vexlo.app").string()
      << R"(","protocol":"vexlo","userOpenInAppPrefs":{"a":true}}]})";

  const char* path = std::getenv("PATH");
  const std::vector<std::string> env{"HOME=" + home.string(),
                                     "PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
                                     "VEXLO_BENCH_RECORD=" + record.string()};
  const std::vector<std::string> launcher{VEXLO_UNIVERSAL_LINKS_BINARY, "https://vexlo.test/design/abc?x=1"};
  const std::vector<std::string> opener{(bin / "xdg-open").string(), "vexlo://design/abc?x=1"};

  std::optional<std::vector<std::string>> other;
  if (argc > 1) other = std::vector<std::string>{argv[1], launcher[1]};

  std::vector<double> launcher_samples;
  std::vector<double> opener_samples;
  std::vector<double> other_samples;
  // Interleaved, so that the load of the machine weighs on every figure alike.
  for (int run = 0; run < kRuns; ++run) {
    if (auto ms = sample(launcher, env, record)) launcher_samples.push_back(*ms);
    if (auto ms = sample(opener, env, record)) opener_samples.push_back(*ms);
    if (other) {
      if (auto ms = sample(*other, env, record)) other_samples.push_back(*ms);
    }
  }
  std::printf("launcher: process start to opener start, one link to the desktop app\n");
  report("vexlo_universal_links -> xdg-open", launcher_samples);
  if (other) report("the launcher named on the command line", other_samples);
  report("peer: starting the opener directly", opener_samples);
  if (!launcher_samples.empty() && !opener_samples.empty()) {
    std::sort(launcher_samples.begin(), launcher_samples.end());
    std::sort(opener_samples.begin(), opener_samples.end());
    std::printf("%-44s min %5.2fx   median %5.2fx\n", "ratio launcher / opener",
                launcher_samples.front() / opener_samples.front(),
                launcher_samples[launcher_samples.size() / 2] / opener_samples[opener_samples.size() / 2]);
  }

  // A VEXLO_LOG pattern within the length limit whose 160 groups make each of ICU's steps long,
  // on a record that holds a link of 2,000 letters: the deadline per record bounds the time to
  // the opener, where the step limit alone allowed seconds. A few runs show it.
  std::string hostile_pattern = "VEXLO_LOG=info/(?:";
  for (int group = 0; group < 160; ++group) hostile_pattern += "()";
  hostile_pattern += "a?)*b";
  std::vector<std::string> hostile_env = env;
  hostile_env.push_back(hostile_pattern);
  const std::string long_link = "https://vexlo.test/" + std::string(2000, 'a');
  std::vector<double> hostile_samples;
  std::vector<double> other_hostile_samples;
  for (int run = 0; run < 3; ++run) {
    if (auto ms = sample({VEXLO_UNIVERSAL_LINKS_BINARY, long_link}, hostile_env, record)) {
      hostile_samples.push_back(*ms);
    }
    if (other) {
      if (auto ms = sample({(*other)[0], long_link}, hostile_env, record)) other_hostile_samples.push_back(*ms);
    }
  }
  std::printf("launcher: the same with a backtracking VEXLO_LOG pattern of 160 groups and a 2 kB link\n");
  report("vexlo_universal_links -> xdg-open", hostile_samples);
  if (other) report("the launcher named on the command line", other_hostile_samples);

  fs::remove_all(root);
  return launcher_samples.size() == kRuns ? 0 : 1;
}
