#include "agent_client/agent_command.h"

#include <sys/stat.h>

#include <filesystem>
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
  _NSGetExecutablePath(nullptr, &size);
  std::string path(size, '\0');
  if (_NSGetExecutablePath(path.data(), &size) != 0) {
    return {{}, std::make_error_code(std::errc::filename_too_long)};
  }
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
  if (exe_path.find("vexlo_agent-") != std::string_view::npos) {
    return exe_path.ends_with(".exe") ? "./target/release/vexlo_agent.exe"
                                      : "./target/release/vexlo_agent";
  }
  if (exe_path.ends_with("Electron")) return "../agent/target/release/vexlo_agent";
  if (exe_path.ends_with(".exe")) return "./resources/VexloAgent/vexlo_agent.exe";
  return "../Library/VexloAgent.app/Contents/MacOS/vexlo_agent";
}

base::Result<AgentCommand, FontError> get_base_command() {
  const ExePath exe = current_exe_path();
  if (exe.error) {
    return base::unexpected(FontError::spawn_failure({"failed to get current exe path", exe.error}));
  }
  if (!base::is_valid_utf8(exe.path)) {
    return base::unexpected(FontError::spawn_failure({"current exe path is not valid UTF-8", std::nullopt}));
  }
  std::string target = agent_candidate_for(exe.path);
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    return base::unexpected(FontError::spawn_failure(
        {"target exe doesn't exist: " + target + " for " + exe.path, std::nullopt}));
  }
  return AgentCommand{std::move(target), {}};
}

}  // namespace font_lib
