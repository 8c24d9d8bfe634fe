/*
 * Finds the font agent's executable. set_agent_places stores the places the module names under a
 * mutex, and get_base_command copies them under that same lock. It then tries three places in
 * order: the named agent, which is the only place looked at when it is set; the candidate that
 * agent_candidate_for derives from the running executable's path; and vexlo_agent in the module
 * folder. The candidate step's failure is returned only when the module-folder file is missing
 * too.
 */
#include "agent_client/agent_command.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#ifdef __APPLE__
#include <mach-o/dyld.h>

#include <cstdint>
#endif

#include "base/utf8.h"

namespace font_lib {

namespace {

struct ExePath {
  std::string path;
  std::error_code error;
};

#ifdef __APPLE__
ExePath current_exe_path() {
  std::uint32_t size = 0;
  // The first call, with no buffer and a size of 0, only reports the size needed into `size`.
  _NSGetExecutablePath(nullptr, &size);
  std::string path(size, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) {
    return {{}, std::make_error_code(std::errc::filename_too_long)};
  }
  // The buffer may hold more than the path, so it is cut at the first NUL.
  path.resize(path.find('\0'));
  return {path, {}};
}
#else
ExePath current_exe_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return {error ? std::string() : path.string(), error};
}
#endif

bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

// Set once by the module as it loads, read by every agent run, from any thread.
std::mutex& agent_places_lock() {
  // Allocated once and never freed, so no static destructor can run on it while another thread
  // still uses it at exit.
  static auto* const lock = new std::mutex;
  return *lock;
}

AgentPlaces& agent_places() {
  static auto* const places = new AgentPlaces;
  return *places;
}

}  // namespace

std::vector<std::string> AgentCommand::argv() const {
  std::vector<std::string> all;
  all.reserve(args.size() + 1);
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

std::string agent_candidate_for(std::string_view exe_path) {
  if (exe_path.ends_with("vexlo_agent") || exe_path.ends_with("vexlo_agent.exe")) {
    return std::string(exe_path);
  }
  // For example, "/x/vexlo_agent-abc" yields "./target/release/vexlo_agent".
  if (exe_path.find("vexlo_agent-") != std::string_view::npos) {
    return exe_path.ends_with(".exe") ? "./target/release/vexlo_agent.exe"
                                      : "./target/release/vexlo_agent";
  }
  if (exe_path.ends_with("Electron")) return "../agent/target/release/vexlo_agent";
  if (exe_path.ends_with(".exe")) return "./resources/VexloAgent/vexlo_agent.exe";
  return "../Library/VexloAgent.app/Contents/MacOS/vexlo_agent";
}

void set_agent_places(AgentPlaces places) {
  const std::scoped_lock lock(agent_places_lock());
  agent_places() = std::move(places);
}

base::Result<AgentCommand, FontError> get_base_command() {
  AgentPlaces places;
  {
    const std::scoped_lock lock(agent_places_lock());
    // A copy is taken so the file checks below run without holding the lock.
    places = agent_places();
  }
  if (places.named) {
    if (!exists(*places.named)) {
      return base::unexpected(FontError::spawn_failure(
          {"VEXLO_FONT_AGENT names no file: " + *places.named, std::nullopt}));
    }
    return AgentCommand{std::move(*places.named), {}};
  }
  const ExePath exe = current_exe_path();
  std::optional<FontError> failure;
  if (exe.error) {
    failure = FontError::spawn_failure({"failed to get current exe path", exe.error});
  } else if (!base::is_valid_utf8(exe.path)) {
    failure = FontError::spawn_failure({"current exe path is not valid UTF-8", std::nullopt});
  } else {
    std::string target = agent_candidate_for(exe.path);
    if (exists(target)) return AgentCommand{std::move(target), {}};
    failure = FontError::spawn_failure({"target exe doesn't exist: " + target + " for " + exe.path, std::nullopt});
  }
  // Every path that reaches here has set `failure`, so the dereference at the end always has a
  // value.
  if (places.module_folder) {
    std::string beside = *places.module_folder + "/vexlo_agent";
    if (exists(beside)) return AgentCommand{std::move(beside), {}};
  }
  return base::unexpected(*std::move(failure));
}

}  // namespace font_lib
