// The catalogue at designer scale: 10,000 and 50,000 font files, made at run time from hard links
// of this machine's font files (no font bytes are copied) and seen through a private
// FONTCONFIG_FILE. Each figure is printed beside its peer measured in the same run:
//   - an unchanged update (getFonts' JSON)           vs one fc-list process, and vs a readdir+stat
//                                                       floor over the same folders (below)
//   - the first call in a new process (median of 5)  vs an unchanged call in that process
//   - the catalogue from scratch, CPU time            vs fc-cache -f, CPU time
//   - resident memory: its peak during the first call, after it, and after 100 unchanged calls
//   - instructions of the first call in a new process vs one fc-list process (both callgrind);
//     steadier than wall times on a busy machine. Skipped without valgrind or with
//     VEXLO_BENCH_CALLGRIND=0; VEXLO_BENCH_CALLGRIND_DIR keeps the profiles for callgrind_annotate.
// The catalogue runs in child processes of this program (so that "first call" means a new
// process), with a scratch HOME and the agent where the catalogue looks for it from here.
//
//   build/bin/font_catalogue_scale_bench [files...]      (default: 10000 50000)
#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "agent_client/child_process.h"
#include "bench_support.h"
#include "catalogue/font_catalogue.h"

using namespace std::chrono_literals;
using namespace font_bench;

namespace {

constexpr int WARM_CALLS = 100;
constexpr int RUNS = 5;
constexpr int NEW_PROCESSES = 5;  // the first call's median is taken over these

long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
  }
  return 0;
}

bool fonts_json_ok() { return font_lib::get_all_fonts_json_shared()->size() > 2; }

// The child's side: one first call, then, unless `first_only`, unchanged calls, in a fresh
// process.
int child_main(bool first_only) {
  auto start = Clock::now();
  if (!fonts_json_ok()) return 1;
  const double first = ms_since(start);
  const long rss_first = status_kb("VmRSS");
  const long peak_first = status_kb("VmHWM");
  std::vector<double> unchanged;
  if (!first_only) {
    unchanged = time_runs(RUNS, fonts_json_ok);
    for (int i = 0; i < WARM_CALLS - RUNS; ++i) {
      if (!fonts_json_ok()) return 1;
    }
  }
  const long rss_warm = status_kb("VmRSS");
  std::printf("%.3f %.3f %ld %ld %ld\n", first, median(unchanged), rss_first, rss_warm, peak_first);
  return 0;
}

// A process that makes the first call and nothing else, for the instruction counts.
int first_only_main() { return fonts_json_ok() ? 0 : 1; }

double cpu_seconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double children_cpu() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return cpu_seconds(usage);
}

// The floor of any change check: read every folder and query the status of every entry.
std::size_t readdir_stat_floor(const std::string& folder) {
  std::size_t files = 0;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> subfolders;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      subfolders.push_back(path);
    } else {
      ++files;
    }
  }
  ::closedir(dir);
  for (const auto& sub : subfolders) files += readdir_stat_floor(sub);
  return files;
}

bool valid_extension(const std::string& path) {
  std::string lower = path;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* suffix : {".otc", ".otf", ".ttc", ".ttf", ".woff", ".woff2"}) {
    if (lower.ends_with(suffix)) return true;
  }
  return false;
}

struct ChildFigures {
  double first_ms = 0, unchanged_ms = 0;
  long rss_first_kb = 0, rss_warm_kb = 0, peak_first_kb = 0;
  double wall_ms = 0, cpu_s = 0;
  bool ok = false;
};

ChildFigures run_child_catalogue(const std::string& self, bool first_only = false) {
  ChildFigures figures;
  const double cpu_before = children_cpu();
  const auto start = Clock::now();
  const auto run =
      font_lib::run_child({self, first_only ? "--child-first-call" : "--child"}, "", 3600s);
  figures.wall_ms = ms_since(start);
  figures.cpu_s = children_cpu() - cpu_before;
  figures.ok =
      run.exited_with(0) &&
      std::sscanf(run.out.c_str(), "%lf %lf %ld %ld %ld", &figures.first_ms, &figures.unchanged_ms,
                  &figures.rss_first_kb, &figures.rss_warm_kb, &figures.peak_first_kb) == 5;
  return figures;
}

bool have_valgrind() {
  const char* wanted = std::getenv("VEXLO_BENCH_CALLGRIND");
  if (wanted != nullptr && std::strcmp(wanted, "0") == 0) return false;
  return font_lib::run_child({"valgrind", "--version"}, "", 30s).exited_with(0);
}

// Instructions callgrind counted in `command`, or 0 when the run failed. The profile is kept in
// VEXLO_BENCH_CALLGRIND_DIR as `name`.out when that is set.
double callgrind_instructions(std::vector<std::string> command, const fs::path& scratch,
                              const std::string& name) {
  const char* keep = std::getenv("VEXLO_BENCH_CALLGRIND_DIR");
  const fs::path out = keep != nullptr ? fs::path(keep) / (name + ".out") : scratch / (name + ".out");
  command.insert(command.begin(), {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out.string()});
  if (!font_lib::run_child(command, "", 1800s).exited_with(0)) return 0;
  std::ifstream profile(out);
  for (std::string line; std::getline(profile, line);) {
    if (line.starts_with("summary:") || line.starts_with("totals:")) {
      return std::atof(line.c_str() + line.find(':') + 1);
    }
  }
  return 0;
}

void row(const char* what, double ours, const char* peer_name, double peer, const char* unit) {
  std::printf("  %-44s %10.1f %-3s | %-28s %10.1f %-3s | ratio %.2f\n", what, ours, unit, peer_name,
              peer, unit, peer > 0 ? ours / peer : 0.0);
}

int bench_size(const std::string& self, const std::vector<std::string>& sources, std::size_t size) {
  std::string pattern = (fs::temp_directory_path() / "vexlo_scale_bench.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path scratch = fs::canonical(pattern);
  const fs::path set = scratch / "fonts";
  std::size_t made = 0;
  for (std::size_t copy = 0; made < size; ++copy) {
    const fs::path folder = set / ("c" + std::to_string(copy));
    fs::create_directories(folder);
    for (std::size_t i = 0; i < sources.size() && made < size; ++i, ++made) {
      const fs::path target = folder / (std::to_string(i) + "_" + fs::path(sources[i]).filename().string());
      if (::link(sources[i].c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "cannot hard-link %s: %s\n", sources[i].c_str(), std::strerror(errno));
        fs::remove_all(scratch);
        return 1;
      }
    }
  }
  const fs::path agent = scratch / "Library/VexloAgent.app/Contents/MacOS/vexlo_agent";
  fs::create_directories(agent.parent_path());
  fs::create_symlink(VEXLO_AGENT_PATH, agent);
  fs::create_directories(scratch / "home");
  fs::create_directories(scratch / "x");
  fs::create_directories(scratch / "fontconfig");
  const fs::path saved_cwd = fs::current_path();
  fs::current_path(scratch / "x");
  ::setenv("HOME", (scratch / "home").c_str(), 1);
  ::setenv("FONTCONFIG_FILE", private_fontconfig(scratch / "fontconfig", {set.string()}).c_str(), 1);

  // Its CPU time is the build's alone: the process makes no call after the first.
  const auto scratch_build = run_child_catalogue(self, true);
  // A first call is one sample per process: the median of a few processes, for a figure that one
  // disturbed run does not make.
  std::vector<ChildFigures> new_processes;
  for (int i = 0; i < NEW_PROCESSES; ++i) new_processes.push_back(run_child_catalogue(self));
  std::sort(new_processes.begin(), new_processes.end(),
            [](const ChildFigures& a, const ChildFigures& b) { return a.first_ms < b.first_ms; });
  ChildFigures new_process = new_processes[new_processes.size() / 2];
  std::vector<double> unchanged_ms;
  for (const auto& figures : new_processes) {
    unchanged_ms.push_back(figures.unchanged_ms);
    new_process.ok = new_process.ok && figures.ok;
  }
  new_process.unchanged_ms = median(unchanged_ms);

  double fc_cache_cpu = 0;
  const auto fc_cache = time_runs(2, [&] {
    const double before = children_cpu();
    const bool ok = font_lib::run_child({"fc-cache", "-f"}, "", 3600s).exited_with(0);
    fc_cache_cpu = children_cpu() - before;
    return ok;
  });
  const auto fc_list = time_runs(RUNS, [] {
    return font_lib::run_child({"fc-list"}, "", 600s).exited_with(0);
  });
  // After fc-cache, so that fc-list reads its cache as it does on any machine.
  const bool profile = have_valgrind();
  const std::string tag = std::to_string(size);
  const double first_instructions =
      profile ? callgrind_instructions({self, "--first-only"}, scratch, "first_call_" + tag) : 0;
  const double fc_list_instructions =
      profile ? callgrind_instructions({"fc-list"}, scratch, "fc_list_" + tag) : 0;
  std::size_t floor_files = 0;
  const auto floor = time_runs(RUNS, [&] {
    floor_files = readdir_stat_floor(set.string());
    return floor_files > 0;
  });

  fs::current_path(saved_cwd);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  ::unsetenv("FONTCONFIG_FILE");
  if (!scratch_build.ok || !new_process.ok || fc_cache.empty() || fc_list.empty() || floor.empty()) {
    std::fprintf(stderr, "a run failed at %zu files\n", size);
    return 1;
  }

  std::printf("\n%zu font files (hard links of %zu files) in %zu folders; %u cores\n", size,
              sources.size(), (size + sources.size() - 1) / sources.size(),
              std::thread::hardware_concurrency());
  row("unchanged update (getFonts JSON)", new_process.unchanged_ms, "one fc-list process",
      median(fc_list), "ms");
  row("unchanged update (getFonts JSON)", new_process.unchanged_ms, "readdir+stat floor (C++)",
      median(floor), "ms");
  row("first call in a new process (load, update)", new_process.first_ms, "unchanged call",
      new_process.unchanged_ms, "ms");
  row("first call in a new process (load, update)", new_process.first_ms, "one fc-list process",
      median(fc_list), "ms");
  row("catalogue from scratch, CPU (with agent)", scratch_build.cpu_s, "fc-cache -f, CPU",
      fc_cache_cpu, "s");
  row("catalogue from scratch, wall", scratch_build.first_ms, "fc-cache -f, wall", median(fc_cache),
      "ms");
  if (first_instructions > 0 && fc_list_instructions > 0) {
    row("first call in a new process, instructions", first_instructions / 1e6, "one fc-list process",
        fc_list_instructions / 1e6, "M");
  }
  std::printf(
      "  resident memory: peak during the first call %ld kB, after it %ld kB, after %d unchanged "
      "calls %ld kB\n",
      new_process.peak_first_kb, new_process.rss_first_kb, WARM_CALLS, new_process.rss_warm_kb);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return child_main(false);
  if (argc > 1 && std::strcmp(argv[1], "--child-first-call") == 0) return child_main(true);
  if (argc > 1 && std::strcmp(argv[1], "--first-only") == 0) return first_only_main();
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(static_cast<std::size_t>(std::atol(argv[i])));
  if (sizes.empty()) sizes = {10000, 50000};

  // Only files that both fontconfig and the catalogue's own listing take, so that every listing
  // sees the same set.
  std::vector<std::string> sources;
  for (const auto& file : listed_font_files()) {
    if (valid_extension(file)) sources.push_back(file);
  }
  if (sources.empty()) {
    std::fprintf(stderr, "fc-list gave no font files\n");
    return 1;
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  for (const std::size_t size : sizes) {
    if (bench_size(self, sources, size) != 0) return 1;
  }
  return 0;
}
