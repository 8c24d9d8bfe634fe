// Fixtures shared by the launcher's tests: temporary folders, environment overrides, the
// recording opener that stands in for xdg-open, and captured log records.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

namespace test_support {

namespace fs = std::filesystem;

using namespace std::chrono_literals;

// A fresh folder under TMPDIR (or /tmp), removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const fs::path& path() const noexcept { return path_; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, std::string_view contents, fs::perms permissions = fs::perms::owner_read |
                                                                                          fs::perms::owner_write);

// Sets (or, with nullopt, unsets) a variable for the scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// "<home>/Library/Application Support/Vexlo/desktop_state.json" with `json` in it.
void write_desktop_state(const fs::path& home, std::string_view json);

// An executable script `bin_dir/name` that records each start as one file in `record_dir`: the
// number of arguments on the first line, then each argument on a line of its own.
void write_recording_opener(const fs::path& bin_dir, std::string_view name, const fs::path& record_dir);

using Invocation = std::vector<std::string>;  // the arguments after the program name

// Every recorded start so far.
[[nodiscard]] std::vector<Invocation> read_invocations(const fs::path& record_dir);

void clear_invocations(const fs::path& record_dir);

// Makes this process adopt orphaned descendants, so that reap_children() also waits for the
// openers that a finished launcher left running.
void become_subreaper();

// Waits for every child within `limit`; once it returns true, every recording opener that was
// started has written its record.
[[nodiscard]] bool reap_children(std::chrono::milliseconds limit = 10s);

// Log records of one target while alive, as "level|message" lines; replaces the target's logger.
class CapturedLog {
 public:
  explicit CapturedLog(std::string target);
  ~CapturedLog();
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  [[nodiscard]] std::vector<std::string> lines() const;

 private:
  std::string target_;
  std::shared_ptr<spdlog::logger> previous_;
  std::shared_ptr<std::ostringstream> stream_;
};

struct RunResult {
  bool timed_out = false;
  int exit_status = -1;  // the status of a normal exit, -1 otherwise
  std::string stderr_text;
  std::chrono::steady_clock::duration elapsed{};
};

// Runs `program args...` with the environment of this process less HOME and the logging and
// colour variables, plus `environment` (PATH too is replaced when given); kills it after
// `limit`. Standard error is captured.
[[nodiscard]] RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                                    const std::map<std::string, std::string>& environment,
                                    std::chrono::milliseconds limit = 15s);

}  // namespace test_support
