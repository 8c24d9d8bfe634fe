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

#include "child_process.h"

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
