#include "process_setup.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "agent_client/agent_command.h"
#include "module_log.h"

namespace desktop_native {
namespace {

// The path of this module's own file, as the dynamic loader has it.
std::optional<std::string> own_path() {
  static const char anchor = 0;
  Dl_info info{};
  if (::dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr) return std::nullopt;
  return std::string(info.dli_fname);
}

// Node unloads an addon once the last environment that loaded it is gone: in an app that loads
// the module only in worker threads, when the last such worker exits. Shared libraries we use keep
// objects of ours for the rest of the process (spdlog's registry holds our logger, whose code
// would go with us), and node's exit would then call into unmapped code. So the module keeps
// itself loaded: its handle is taken once more, never closed, and marked never to be unloaded.
// dladdr, RTLD_NOLOAD and RTLD_NODELETE are the same on Linux and macOS.
void keep_loaded(const std::string& path) {
  static_cast<void>(::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE));
}

// An agent the app names, else (after the packaged app's place) the one the npm package puts
// beside the module.
void place_agent(const std::optional<std::string>& module_path) {
  font_lib::AgentPlaces places;
  if (const char* named = std::getenv("VEXLO_FONT_AGENT"); named != nullptr && named[0] != '\0') {
    places.named = named;
  }
  if (module_path) places.module_folder = std::filesystem::path(*module_path).parent_path().string();
  font_lib::set_agent_places(std::move(places));
}

}  // namespace

void set_up_process_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::optional<std::string> path = own_path();
    if (path) keep_loaded(*path);
    install_log();
    place_agent(path);
  });
}

}  // namespace desktop_native
