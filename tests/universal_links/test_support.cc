/*
 * Helpers shared by the link tests. They provide temporary directories and environment variables
 * that are undone on destruction, a shell script that records its arguments in place of the
 * opener, reaping of spawned processes, capture of an spdlog logger into a string, and a run of a
 * program with a filtered environment and a time limit. The recording helpers are used in order:
 * write_recording_opener installs the script, the code under test starts it, reap_children waits
 * for it, read_invocations parses its records and clear_invocations empties the directory.
 */
#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

extern char** environ;

namespace test_support {
namespace {

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// These variables change a child's logging, colour, home or search path, so they are dropped from
// the inherited environment and only the caller's map or the re-added PATH sets them.
bool scrubbed(std::string_view entry) {
  for (std::string_view name : {"VEXLO_LOG=", "VEXLO_LOG_STYLE=", "NO_COLOR=", "CLICOLOR=", "CLICOLOR_FORCE=",
                                "HOME=", "PATH="}) {
    if (entry.starts_with(name)) return true;
  }
  return false;
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the XXXXXX in place.
  std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vexlo-ul-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing if removal fails.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void write_file(const fs::path& path, std::string_view contents, fs::perms permissions) {
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  file.close();
  // Permissions are applied after writing, so the script can be written even when the final mode
  // is restrictive.
  fs::permissions(path, permissions);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // Remembers whether the variable existed, so the destructor either restores the old text or
  // unsets it again.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

void write_desktop_state(const fs::path& home, std::string_view json) {
  write_file(home / "Library/Application Support/Vexlo/desktop_state.json", json);
}

void write_recording_opener(const fs::path& bin_dir, std::string_view name, const fs::path& record_dir) {
  fs::create_directories(record_dir);
  // Written under a temporary name and renamed, so a record is never seen half written.
  const std::string script = "#!/bin/sh\n"
                             "record='" + record_dir.string() + "'/start-$$\n"
                             "{ printf '%s\\n' \"$#\"; printf '%s\\n' \"$@\"; } > \"$record.tmp\"\n"
                             "mv \"$record.tmp\" \"$record\"\n";
  write_file(bin_dir / name, script, fs::perms::owner_all);
}

std::vector<Invocation> read_invocations(const fs::path& record_dir) {
  std::vector<Invocation> invocations;
  // A directory never created means no recorded starts.
  if (!fs::exists(record_dir)) return invocations;
  std::vector<fs::path> records;
  for (const auto& entry : fs::directory_iterator(record_dir)) {
    // A ".tmp" file is a record still being written, so it is skipped.
    if (entry.path().extension() != ".tmp") records.push_back(entry.path());
  }
  // Sorting by name makes the order stable, but names hold the pid as text, so "start-100" sorts
  // before "start-99".
  std::sort(records.begin(), records.end());
  for (const fs::path& record : records) {
    std::istringstream lines(read_file(record));
    std::string count;
    std::getline(lines, count);
    Invocation arguments;
    for (std::string line; std::getline(lines, line);) arguments.push_back(line);
    // A count that differs from the lines read shows a damaged record; an empty count makes stoul
    // throw.
    if (arguments.size() != std::stoul(count)) throw std::runtime_error("garbled record " + record.string());
    invocations.push_back(std::move(arguments));
  }
  return invocations;
}

void clear_invocations(const fs::path& record_dir) {
  for (const auto& entry : fs::directory_iterator(record_dir)) fs::remove(entry.path());
}

void become_subreaper() {
  // Linux-specific: orphaned descendants are re-parented to this process, so waitpid(-1) can
  // collect them.
  if (prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) throw std::runtime_error("PR_SET_CHILD_SUBREAPER failed");
}

// Collects any child of this process, discarding exit statuses, until ECHILD shows none remain.
// Returns false if children are still running at the deadline.
bool reap_children(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const pid_t pid = waitpid(-1, nullptr, WNOHANG);
    if (pid < 0 && errno == ECHILD) return true;
    // After reaping one, tries again at once so several finished children are collected without
    // sleeping.
    if (pid > 0) continue;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

CapturedLog::CapturedLog(std::string target)
    : target_(std::move(target)), previous_(spdlog::get(target_)), stream_(std::make_shared<std::ostringstream>()) {
  spdlog::drop(target_);
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_st>(*stream_);
  auto logger = std::make_shared<spdlog::logger>(target_, sink);
  // The "%l|%v" pattern yields lines like "info|message", the form the tests compare; the trace
  // level lets every record through.
  logger->set_pattern("%l|%v");
  logger->set_level(spdlog::level::trace);
  spdlog::register_logger(logger);
}

CapturedLog::~CapturedLog() {
  spdlog::drop(target_);
  if (previous_) spdlog::register_logger(previous_);
}

std::vector<std::string> CapturedLog::lines() const {
  std::vector<std::string> lines;
  std::istringstream text(stream_->str());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& environment, std::chrono::milliseconds limit) {
  // The directory lives until the call returns, after its stderr file has been read.
  TempDir output;
  const fs::path stderr_path = output.path() / "stderr";

  std::vector<std::string> env_entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!scrubbed(*entry)) env_entries.emplace_back(*entry);
  }
  if (const char* path = std::getenv("PATH"); path != nullptr && !environment.contains("PATH")) {
    env_entries.push_back(std::string("PATH=") + path);
  }
  for (const auto& [name, value] : environment) env_entries.push_back(name + "=" + value);

  // envp points into env_entries' strings, so env_entries must not change after this.
  std::vector<char*> envp;
  for (std::string& entry : env_entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin and stdout go to /dev/null, and only stderr is kept, in a file.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  // posix_spawn does not search PATH, so program must be a path to the file.
  const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + program);

  int status = 0;
  while (true) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    // On timeout the child is killed and then waited for with blocking, so it does not linger as a
    // zombie.
    if (std::chrono::steady_clock::now() - start > limit) {
      result.timed_out = true;
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(2ms);
  }
  result.elapsed = std::chrono::steady_clock::now() - start;
  // A child killed by a signal, including a timed-out one, keeps RunResult's default exit_status.
  if (!result.timed_out && WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  result.stderr_text = read_file(stderr_path);
  return result;
}

}  // namespace test_support
