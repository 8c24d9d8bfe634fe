// A scratch world for the catalogue: its own home folder, its own font folder seen through
// fontconfig, its own working folder with the font agent (or a stand-in) where the catalogue
// looks for it. Everything is restored and removed when the test ends.
//
//   <root>/home/                                       HOME (the cache file lands in it)
//   <root>/fonts/                                      the only folder fontconfig lists
//   <root>/fontconfig/fonts.conf, cache/               FONTCONFIG_FILE and its private cache
//   <root>/x/                                          working folder during the test
//   <root>/Library/VexloAgent.app/Contents/MacOS/vexlo_agent
//                                                      "../Library/..." seen from x/: the row of
//                                                      the agent table a test binary falls under
//   <root>/runs/NNNN/{args,stdin}                      what a stand-in agent was asked, per run
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "agent_client/agent_time_limits.h"
#include "cache_file/font_json_reader.h"
#include "catalogue/catalogue_lock.h"

namespace font_lib::testing {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// One run of a stand-in agent: its arguments and the paths it was asked about.
struct AgentRequest {
  std::vector<std::string> args;
  std::vector<std::string> paths;
  bool readable = false;  // the request was a JSON array of strings
};

// A face as a stand-in agent answers it, for scripts to paste into their output.
inline constexpr const char* STAND_IN_FACE =
    R"({"family": "Stand In", "style": "Regular", "postscript": "StandIn-Regular", )"
    R"("weight": 400, "stretch": 5, "italic": false, "modified_at": 1, "user_installed": false})";

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class CatalogueEnv {
 public:
  CatalogueEnv()
      : root_(make_root()),
        home_("HOME", (root_ / "home").string()),
        fontconfig_("FONTCONFIG_FILE", (root_ / "fontconfig/fonts.conf").string()),
        saved_limits_(agent_time_limits()),
        saved_cwd_(fs::current_path()) {
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "fonts");
    fs::create_directories(root_ / "runs");
    fs::create_directories(root_ / "x");
    write_text(root_ / "fontconfig/fonts.conf",
               "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
               "<fontconfig>\n  <dir>" + (root_ / "fonts").string() + "</dir>\n  <cachedir>" +
                   (root_ / "fontconfig/cache").string() + "</cachedir>\n</fontconfig>\n");
    fs::current_path(root_ / "x");
    reset_catalogue_for_testing();
  }
  CatalogueEnv(const CatalogueEnv&) = delete;
  CatalogueEnv& operator=(const CatalogueEnv&) = delete;
  ~CatalogueEnv() {
    reset_catalogue_for_testing();
    set_agent_time_limits(saved_limits_);
    std::error_code ignored;
    fs::current_path(saved_cwd_, ignored);
    fs::remove_all(root_, ignored);
  }

  [[nodiscard]] const fs::path& root() const noexcept { return root_; }
  [[nodiscard]] std::string font_path(const std::string& name) const {
    return (root_ / "fonts" / name).string();
  }
  [[nodiscard]] fs::path agent_path() const {
    return root_ / "Library/VexloAgent.app/Contents/MacOS/vexlo_agent";
  }
  [[nodiscard]] fs::path cache_file() const {
    return root_ / "home/Library/Application Support/Vexlo/font_cache.json";
  }

  // Copies a committed fixture font into the font folder, under `name` if given.
  std::string add_fixture(const std::string& fixture, const std::string& name = {}) const {
    const std::string target = font_path(name.empty() ? fixture : name);
    fs::create_directories(fs::path(target).parent_path());
    fs::copy_file(fs::path(VEXLO_FONT_FIXTURES) / fixture, target,
                  fs::copy_options::overwrite_existing);
    return target;
  }

  void use_real_agent() const {
    fs::create_directories(agent_path().parent_path());
    fs::create_symlink(VEXLO_AGENT_PATH, agent_path());
  }

  // A shell script that records each request under runs/ and then runs `behaviour`, which may
  // use $run (this run's folder) and $count (how many paths were asked about).
  void use_stand_in(const std::string& behaviour) const {
    const fs::path runs = root_ / "runs";
    write_text(agent_path(),
               "#!/bin/sh\n"
               "n=$(ls '" + runs.string() + "' | wc -l)\n"
               "run='" + runs.string() + "'/$(printf %04d \"$n\")\n"
               "mkdir \"$run\"\n"
               "printf '%s\\n' \"$@\" > \"$run/args\"\n"
               "cat > \"$run/stdin\"\n"
               "count=$(( $(wc -l < \"$run/stdin\") - 1 ))\n" +
                   behaviour + "\n");
    fs::permissions(agent_path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  }

  [[nodiscard]] std::vector<AgentRequest> requests() const {
    std::vector<fs::path> runs;
    for (const auto& entry : fs::directory_iterator(root_ / "runs")) runs.push_back(entry.path());
    std::sort(runs.begin(), runs.end());
    std::vector<AgentRequest> found;
    for (const auto& run : runs) {
      AgentRequest request;
      std::istringstream args(read_text(run / "args"));
      for (std::string arg; std::getline(args, arg);) request.args.push_back(arg);
      if (auto paths = read_text_list_json(read_text(run / "stdin"))) {
        request.paths = std::move(*paths);
        request.readable = true;
      }
      found.push_back(std::move(request));
    }
    return found;
  }

 private:
  static fs::path make_root() {
    std::string pattern = (fs::temp_directory_path() / "vexlo_catalogue.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // Canonical, so that paths compare equal to what the agent and fontconfig report.
    return fs::canonical(pattern);
  }

  fs::path root_;
  ScopedEnv home_;
  ScopedEnv fontconfig_;
  AgentTimeLimits saved_limits_;
  fs::path saved_cwd_;
};

// Seconds of a file's status-change time move only with the wall clock's seconds; a test that
// needs a later status-change time waits for the next second first.
inline void wait_for_next_second() {
  const auto now = std::chrono::system_clock::now();
  const auto next = std::chrono::ceil<std::chrono::seconds>(now + std::chrono::milliseconds(1));
  std::this_thread::sleep_until(next + std::chrono::milliseconds(20));
}

}  // namespace font_lib::testing
