/*
 * Builds a throw-away setting for font tests: a root folder with home, fonts, runs and x
 * subfolders, HOME and FONTCONFIG_FILE pointing inside it, and x as the working directory, with
 * the catalogue reset on entry and on exit. The font agent can be a real link or a shell script
 * that files each call under runs/ with its arguments and standard input before running a given
 * behaviour, and requests() reads those records back in call order. The agent time limits and the
 * working directory are saved at construction and restored by the destructor.
 */
#include "support/catalogue_env.h"

#include <algorithm>
#include <sstream>
#include <thread>
#include <utility>

#include "catalogue/font_collect.h"
#include "support/fontconfig_file.h"

namespace font_lib::testing {

// home_ and fontconfig_ call root(), so they rely on root_ being constructed before them.
CatalogueEnv::CatalogueEnv(fs::path fixtures)
    : root_("vexlo_catalogue"),
      fixtures_(std::move(fixtures)),
      home_("HOME", (root() / "home").string()),
      fontconfig_("FONTCONFIG_FILE", (root() / "fontconfig/fonts.conf").string()),
      saved_limits_(agent_time_limits()),
      saved_cwd_(fs::current_path()) {
  fs::create_directories(root() / "home");
  fs::create_directories(root() / "fonts");
  fs::create_directories(root() / "runs");
  fs::create_directories(root() / "x");
  write_fontconfig_file(root() / "fontconfig/fonts.conf", root() / "fonts", root() / "fontconfig/cache");
  fs::current_path(root() / "x");
  reset_catalogue_for_testing();
}

CatalogueEnv::~CatalogueEnv() {
  reset_catalogue_for_testing();
  set_agent_time_limits(saved_limits_);
  std::error_code ignored;
  // The error_code form keeps a vanished directory from throwing inside the destructor.
  fs::current_path(saved_cwd_, ignored);
}

std::string CatalogueEnv::add_fixture(const std::string& fixture, const std::string& name) const {
  // An empty name keeps the fixture's own file name; overwrite_existing lets a fixture be added
  // again under the same name.
  const std::string target = font_path(name.empty() ? fixture : name);
  fs::create_directories(fs::path(target).parent_path());
  fs::copy_file(fixtures_ / fixture, target, fs::copy_options::overwrite_existing);
  return target;
}

std::vector<std::string> CatalogueEnv::add_every_font_fixture() const {
  struct Fixture {
    const char* file;
    const char* name;  // empty: the fixture's own
  };
  // The BDF file under a name that the listing takes: a file in which no face can be read.
  static constexpr Fixture fixtures[] = {
      {"collection.ttc", ""},   {"dot_postscript.ttf", ""}, {"latin1_family.bdf", "faceless.ttf"},
      {"no_family.ttc", ""},    {"question_mac.ttf", ""},   {"question_typographic.ttf", ""},
      {"variable.ttf", ""},
  };
  std::vector<std::string> paths;
  for (const Fixture& fixture : fixtures) paths.push_back(add_fixture(fixture.file, fixture.name));
  return paths;
}

void CatalogueEnv::use_real_agent() const {
  fs::create_directories(agent_path().parent_path());
  // create_symlink throws if something already exists at agent_path, so this and use_stand_in
  // cannot both be used on one environment.
  fs::create_symlink(VEXLO_AGENT_PATH, agent_path());
}

// The script numbers its run by counting the entries already in runs/, zero-padded to four digits
// (0000, 0001, …). It saves its arguments one per line and all of its standard input, and sets
// count to the number of stdin lines minus one before the behaviour runs.
void CatalogueEnv::use_stand_in(const std::string& behaviour) const {
  const fs::path runs = root() / "runs";
  write_text(agent_path(),
             "#!/bin/sh\n"
             "n=$(ls '" + runs.string() + "' | wc -l)\n"
             "run='" + runs.string() + "'/$(printf %04d \"$n\")\n"
             "mkdir \"$run\"\n"
             "printf '%s\\n' \"$@\" > \"$run/args\"\n"
             "cat > \"$run/stdin\"\n"
             "count=$(( $(wc -l < \"$run/stdin\") - 1 ))\n" +
                 behaviour + "\n");
  // Mode 0755, so the script can be executed.
  fs::permissions(agent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
}

std::vector<AgentRequest> CatalogueEnv::requests() const {
  std::vector<fs::path> runs;
  for (const auto& entry : fs::directory_iterator(root() / "runs")) runs.push_back(entry.path());
  // Because the names are zero-padded, sorting them gives run order.
  std::sort(runs.begin(), runs.end());
  std::vector<AgentRequest> found;
  for (const auto& run : runs) {
    AgentRequest request;
    std::istringstream args(read_text(run / "args"));
    for (std::string arg; std::getline(args, arg);) request.args.push_back(arg);
    // readable is set only when stdin parses as a JSON list of texts; otherwise paths stays empty.
    if (auto paths = read_text_list_json(read_text(run / "stdin"))) {
      request.paths = std::move(*paths);
      request.readable = true;
    }
    found.push_back(std::move(request));
  }
  return found;
}

FontMap faces_of(const std::vector<std::string>& paths) {
  FontMap fonts;
  for (const auto& path : paths) {
    // Files with no readable face are left out of the map.
    if (auto faces = get_font_infos_for_font(path); !faces.empty()) fonts[path] = std::move(faces);
  }
  return fonts;
}

void wait_for_next_second() {
  const auto now = std::chrono::system_clock::now();
  // Adding 1 ms first moves a time that falls exactly on a second to the next one: 12.000 s and
  // 12.400 s both give 13 s, and the sleep ends at 13.020 s.
  const auto next = std::chrono::ceil<std::chrono::seconds>(now + std::chrono::milliseconds(1));
  std::this_thread::sleep_until(next + std::chrono::milliseconds(20));
}

}  // namespace font_lib::testing
