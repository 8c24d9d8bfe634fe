// What the font benchmarks share: the machine's font files as fontconfig lists them, a private
// fontconfig set-up over the same folders for the peers, and wall-clock timing.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "agent_client/child_process.h"

namespace font_bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// fontconfig lists every face; a file with several faces is one file here.
inline std::vector<std::string> listed_font_files() {
  using namespace std::chrono_literals;
  const auto run = font_lib::run_child({"fc-list", "--format", "%{file}\n"}, "", 120s);
  if (!run.exited_with(0)) return {};
  auto files = lines_of(run.out);
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

// The folders holding the files, without those inside another one (fontconfig descends anyway).
inline std::vector<std::string> font_folders(const std::vector<std::string>& files) {
  std::vector<std::string> folders;
  for (const auto& file : files) folders.push_back(fs::path(file).parent_path().string());
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  std::vector<std::string> roots;
  for (const auto& folder : folders) {
    if (!roots.empty() && folder.starts_with(roots.back() + "/")) continue;
    roots.push_back(folder);
  }
  return roots;
}

// A fonts.conf over `folders` whose cache lives in scratch/cache; gives its path.
inline std::string private_fontconfig(const fs::path& scratch, const std::vector<std::string>& folders) {
  std::ofstream conf(scratch / "fonts.conf");
  conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
       << "<fontconfig>\n";
  for (const auto& folder : folders) conf << "  <dir>" << folder << "</dir>\n";
  conf << "  <cachedir>" << (scratch / "cache").string() << "</cachedir>\n</fontconfig>\n";
  return (scratch / "fonts.conf").string();
}

// Wall times in ms of `runs` calls of `work`; empty as soon as one call reports failure.
template <class Work>
std::vector<double> time_runs(int runs, Work&& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    if (!work()) return {};
    times.push_back(ms_since(start));
  }
  return times;
}

inline void print_times(const char* what, const std::vector<double>& times) {
  std::printf("  %-48s", what);
  if (times.size() <= 5) {
    for (const double t : times) std::printf(" %9.1f", t);
  } else {
    std::printf(" %zu runs, fastest %.2f", times.size(), *std::min_element(times.begin(), times.end()));
  }
  std::printf("   median %.2f ms\n", median(times));
}

}  // namespace font_bench

// ---- CPU time of child processes and font sets built from links ----

#include <sys/resource.h>

#include <system_error>

namespace font_bench {

// User plus system time of every child waited for so far, in seconds.
inline double children_cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct WallAndCpu {
  std::vector<double> wall_ms;
  std::vector<double> cpu_s;  // of the children the work waited for
};

// Like time_runs, and also the CPU time the children of each call used; empty on a failure.
template <class Work>
WallAndCpu time_child_runs(int runs, Work&& work) {
  WallAndCpu times;
  for (int i = 0; i < runs; ++i) {
    const double cpu_before = children_cpu_seconds();
    const auto start = Clock::now();
    if (!work()) return {};
    times.wall_ms.push_back(ms_since(start));
    times.cpu_s.push_back(children_cpu_seconds() - cpu_before);
  }
  return times;
}

inline void print_wall_and_cpu(const char* what, const WallAndCpu& times) {
  std::printf("  %-48s cpu", what);
  for (const double t : times.cpu_s) std::printf(" %6.2f", t);
  std::printf(" s (median %.2f), wall median %.0f ms\n", median(times.cpu_s), median(times.wall_ms));
}

// A set of `count` font files made of hard links to `files`, spread over as many folders below
// `root` as it takes to hold each file once per folder; gives the links. Hard links cost no space
// and read the same data, so a large set is as fast to build as it is to remove. Empty when a
// link cannot be made (another file system, for one).
inline std::vector<std::string> link_font_set(const std::vector<std::string>& files, const fs::path& root,
                                              std::size_t count) {
  std::vector<std::string> links;
  if (files.empty()) return links;
  links.reserve(count);
  for (std::size_t folder = 0; links.size() < count; ++folder) {
    const fs::path dir = root / ("set" + std::to_string(folder));
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) return {};
    for (std::size_t i = 0; i < files.size() && links.size() < count; ++i) {
      // The index keeps apart files of one name from different folders.
      const fs::path link = dir / (std::to_string(i) + "_" + fs::path(files[i]).filename().string());
      fs::create_hard_link(files[i], link, error);
      if (error) return {};
      links.push_back(link.string());
    }
  }
  std::sort(links.begin(), links.end());
  return links;
}

// The folders directly holding `files`, each once.
inline std::vector<std::string> parent_folders(const std::vector<std::string>& files) {
  std::vector<std::string> folders;
  for (const auto& file : files) folders.push_back(fs::path(file).parent_path().string());
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  return folders;
}

}  // namespace font_bench
