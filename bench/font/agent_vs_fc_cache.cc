// How long the font agent takes to collect every font file fontconfig lists, beside fontconfig's
// own full rescan of the same folders (fc-cache -f into a private cache folder), and how long the
// resulting catalogue takes to write and read as JSON.
//
//   build/bin/font_catalogue_bench [runs]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "agent_metadata.h"
#include "bench_support.h"
#include "child_process.h"
#include "font_cache.h"
#include "font_json_reader.h"
#include "font_json_writer.h"

using namespace std::chrono_literals;
using namespace font_bench;

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const auto files = listed_font_files();
  if (files.empty()) {
    std::fprintf(stderr, "fc-list gave no font files\n");
    return 1;
  }
  const std::string request = font_lib::write_text_list_json(files);

  std::string scratch_pattern = (fs::temp_directory_path() / "vexlo_font_bench.XXXXXX").string();
  if (::mkdtemp(scratch_pattern.data()) == nullptr) return 1;
  const fs::path scratch(scratch_pattern);
  const auto folders = font_folders(files);
  ::setenv("FONTCONFIG_FILE", private_fontconfig(scratch, folders).c_str(), 1);
  const auto private_files = listed_font_files();
  ::unsetenv("FONTCONFIG_FILE");

  std::printf("font files listed by fontconfig: %zu in %zu folders (private config lists %zu)\n",
              files.size(), folders.size(), private_files.size());
  std::printf("cores: %u, runs: %d, wall times in ms\n\n", std::thread::hardware_concurrency(), runs);

  std::string answer;
  const auto agent = time_runs(runs, [&] {
    auto run = font_lib::run_child({VEXLO_AGENT_PATH, "-m", "--files_stdin"}, request, 600s);
    answer = std::move(run.out);
    return run.exited_with(0);
  });
  const auto fc_cache = time_runs(runs, [&] {
    ::setenv("FONTCONFIG_FILE", (scratch / "fonts.conf").c_str(), 1);
    const auto run = font_lib::run_child({"fc-cache", "-f"}, "", 600s);
    ::unsetenv("FONTCONFIG_FILE");
    return run.exited_with(0);
  });
  const auto in_process = time_runs(1, [&] {
    return !font_lib::collect_font_map(files, 1).empty();
  });
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  if (agent.empty() || fc_cache.empty()) {
    std::fprintf(stderr, "a run failed (agent %s, fc-cache %s)\n", agent.empty() ? "failed" : "ok",
                 fc_cache.empty() ? "failed" : "ok");
    return 1;
  }
  print_times("vexlo_agent -m --files_stdin (all cores)", agent);
  print_times("fc-cache -f, private cache folder", fc_cache);
  print_times("in-process collection, one thread", in_process);
  std::printf("  ratio agent / fc-cache -f: %.2f (goal: at most 0.50)\n\n",
              median(agent) / median(fc_cache));

  const auto fonts = font_lib::read_font_map_json(answer);
  if (!fonts) {
    std::fprintf(stderr, "the agent's answer is not a FontMap\n");
    return 1;
  }
  std::size_t faces = 0;
  for (const auto& [path, list] : *fonts) faces += list.size();
  font_lib::Cache cache;
  cache.fonts = *fonts;
  for (const auto& file : files) cache.fonts_cached_at[file] = font_lib::cache_time_now();
  cache.modified_at = 1700000000;
  cache.modified_fonts = *fonts;
  const std::string map_json = font_lib::write_font_map_json(*fonts);
  const std::string cache_json = font_lib::write_cache_json(cache).value_or("");

  constexpr int JSON_RUNS = 15;
  std::printf("JSON of the result: %zu files with faces, %zu faces; FontMap %zu bytes, Cache %zu bytes\n",
              fonts->size(), faces, map_json.size(), cache_json.size());
  print_times("write FontMap", time_runs(JSON_RUNS, [&] { return !font_lib::write_font_map_json(*fonts).empty(); }));
  print_times("read FontMap", time_runs(JSON_RUNS, [&] { return font_lib::read_font_map_json(map_json).has_value(); }));
  print_times("write Cache (fonts + modified_fonts)", time_runs(JSON_RUNS, [&] { return font_lib::write_cache_json(cache).has_value(); }));
  print_times("read Cache", time_runs(JSON_RUNS, [&] { return font_lib::read_cache_json(cache_json).has_value(); }));
  return 0;
}
