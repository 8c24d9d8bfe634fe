// The catalogue's lifecycle on this machine's fonts, each figure beside a fontconfig peer measured
// in the same run:
//   - building the catalogue from scratch through the font agent   vs  fc-cache -f (private cache)
//   - an update that finds nothing changed (getFonts)              vs  one fc-list process
//   - a new process: loading the cache file, then updating         vs  one fc-list process
// and the peak memory of a from-scratch build, in this process and in the agent.
//
// It runs the real catalogue: HOME is a scratch folder, and the working folder is set up the way
// the catalogue looks for the agent from an executable like this one (../Library/VexloAgent.app
// /Contents/MacOS/vexlo_agent, a link to the built agent).
//
//   build/bin/font_catalogue_lifecycle_bench [runs]
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "agent_client/child_process.h"
#include "bench_support.h"
#include "catalogue/font_catalogue.h"
#include "catalogue/testing/reset_catalogue.h"
#include "parsing/font.h"

using namespace std::chrono_literals;
using namespace font_bench;

namespace {

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"), 0 when missing.
long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
  }
  return 0;
}

bool fonts_json_ok() {
  return font_lib::get_all_fonts_json().size() > 2;
}

bool run_ok(const std::vector<std::string>& argv) {
  return font_lib::run_child(argv, "", 600s).exited_with(0);
}

void print_ratio(const char* what, double ours, double peer, double goal = 0) {
  std::printf("  %-48s %.2f", what, ours / peer);
  if (goal > 0) std::printf(" (goal: at most %.2f)", goal);
  std::printf("\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int quick_runs = runs * 7;

  std::string pattern = (fs::temp_directory_path() / "vexlo_lifecycle_bench.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path scratch = fs::canonical(pattern);
  const fs::path agent = scratch / "Library/VexloAgent.app/Contents/MacOS/vexlo_agent";
  fs::create_directories(agent.parent_path());
  fs::create_symlink(VEXLO_AGENT_PATH, agent);
  fs::create_directories(scratch / "home");
  fs::create_directories(scratch / "x");
  fs::create_directories(scratch / "fontconfig");
  const fs::path saved_cwd = fs::current_path();
  fs::current_path(scratch / "x");
  ::setenv("HOME", (scratch / "home").c_str(), 1);
  const fs::path cache_file = scratch / "home/Library/Application Support/Vexlo/font_cache.json";

  // First, before any other child runs, so that the children's peak is the agent's.
  const long rss_before = status_kb("VmRSS");
  std::vector<double> scratch_builds = time_runs(1, fonts_json_ok);
  const long hwm_after_build = status_kb("VmHWM");
  rusage children{};
  ::getrusage(RUSAGE_CHILDREN, &children);
  const std::size_t catalogued = font_lib::get_all_fonts().size();

  const auto more = time_runs(runs - 1, [&] {
    fs::remove(cache_file);
    font_lib::reset_catalogue_for_testing();
    return fonts_json_ok();
  });
  scratch_builds.insert(scratch_builds.end(), more.begin(), more.end());

  const auto files = listed_font_files();
  const std::string conf = private_fontconfig(scratch / "fontconfig", font_folders(files));
  ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  const auto fc_cache = time_runs(runs, [] { return run_ok({"fc-cache", "-f"}); });
  ::unsetenv("FONTCONFIG_FILE");

  const auto unchanged = time_runs(quick_runs, fonts_json_ok);
  const auto fc_list = time_runs(quick_runs, [] { return run_ok({"fc-list"}); });
  const auto listing = time_runs(quick_runs, [] { return !font_lib::get_font_paths().empty(); });
  const auto load_and_update = time_runs(quick_runs, [] {
    font_lib::reset_catalogue_for_testing();
    return fonts_json_ok();
  });
  const std::uintmax_t cache_bytes = fs::file_size(cache_file);

  fs::current_path(saved_cwd);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  if (scratch_builds.size() != static_cast<std::size_t>(runs) || fc_cache.empty() ||
      unchanged.empty() || fc_list.empty() || load_and_update.empty()) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }

  std::printf("font files listed by fontconfig: %zu; catalogued with faces: %zu; cache file %ju bytes\n",
              files.size(), catalogued, cache_bytes);
  std::printf("cores: %u, wall times in ms\n\n", std::thread::hardware_concurrency());
  print_times("catalogue from scratch (agent, file written)", scratch_builds);
  print_times("fc-cache -f, private cache folder", fc_cache);
  print_ratio("ratio from scratch / fc-cache -f:", median(scratch_builds), median(fc_cache), 0.5);
  print_times("update, nothing changed (getFonts JSON)", unchanged);
  print_times("fc-list, whole process", fc_list);
  print_times("  of which listing the font files", listing);
  print_ratio("ratio unchanged update / fc-list:", median(unchanged), median(fc_list), 1.0);
  print_times("load cache file, update, JSON (new process)", load_and_update);
  print_times("fc-list, whole process", fc_list);
  print_ratio("ratio load and update / fc-list:", median(load_and_update), median(fc_list));
  std::printf("peak memory of a from-scratch build: this process %ld kB (%ld kB before), "
              "agent %ld kB\n",
              hwm_after_build, rss_before, children.ru_maxrss);
  return 0;
}
