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

#include "test_seams/agent_seams.h"
#include "cache_file/font_json_reader.h"
#include "catalogue/catalogue_lock.h"
#include "catalogue/testing/reset_catalogue.h"
#include "font_info.h"
#include "support/files.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace font_lib::testing {

namespace fs = std::filesystem;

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

class CatalogueEnv {
 public:
  // `fixtures` is the folder that add_fixture copies from.
  explicit CatalogueEnv(fs::path fixtures = VEXLO_FONT_FIXTURES);
  CatalogueEnv(const CatalogueEnv&) = delete;
  CatalogueEnv& operator=(const CatalogueEnv&) = delete;
  ~CatalogueEnv();

  [[nodiscard]] const fs::path& root() const noexcept { return root_.path(); }
  [[nodiscard]] std::string font_path(const std::string& name) const {
    return (root() / "fonts" / name).string();
  }
  [[nodiscard]] fs::path agent_path() const {
    return root() / "Library/VexloAgent.app/Contents/MacOS/vexlo_agent";
  }
  [[nodiscard]] fs::path cache_file() const {
    return root() / "home/Library/Application Support/Vexlo/font_cache.json";
  }

  // Copies a committed fixture font into the font folder, under `name` if given.
  std::string add_fixture(const std::string& fixture, const std::string& name = {}) const;

  // Every font of the font fixture folder, copied into the font folder; the BDF file goes under
  // a name that the listing takes, as a file in which no face can be read.
  std::vector<std::string> add_every_font_fixture() const;

  // The built agent (VEXLO_AGENT_PATH) where the catalogue looks for it.
  void use_real_agent() const;

  // A shell script that records each request under runs/ and then runs `behaviour`, which may
  // use $run (this run's folder) and $count (how many paths were asked about).
  void use_stand_in(const std::string& behaviour) const;

  [[nodiscard]] std::vector<AgentRequest> requests() const;

 private:
  TempFolder root_;
  fs::path fixtures_;
  ScopedEnv home_;
  ScopedEnv fontconfig_;
  AgentTimeLimits saved_limits_;
  fs::path saved_cwd_;
};

// The faces the in-process parser reads from `paths`, as the catalogue should list them.
FontMap faces_of(const std::vector<std::string>& paths);

// Seconds of a file's status-change time move only with the wall clock's seconds; a test that
// needs a later status-change time waits for the next second first.
void wait_for_next_second();

}  // namespace font_lib::testing
