// How long the font agent takes to collect every font file fontconfig lists, beside fontconfig's
// own full rescan of the same folders (fc-cache -f into a private cache folder), and how long the
// resulting catalogue takes to write and read as JSON. Then the same race on a designer-sized set
// of `set_size` files, built in a temporary folder from hard links to the system's fonts and
// removed afterwards. Both wall time and the CPU time of the child processes are shown: the agent
// and fc-cache may use a different number of cores.
//
//   build/bin/font_catalogue_bench [runs] [set_size]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "agent_client/child_process.h"
#include "agent_modes/agent_metadata.h"
#include "bench_support.h"
#include "cache_file/font_cache.h"
#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_writer.h"

using namespace std::chrono_literals;
using namespace font_bench;

int main(int argc, char** argv) {
  // Runs default to 3 and are at least 1; a negative or unreadable set size becomes 0, which skips
  // the hard-linked set, and without a second argument it is 10000.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::size_t set_size = argc > 2 ? static_cast<std::size_t>(std::max(0, std::atoi(argv[2]))) : 10000;
  const auto files = listed_font_files();
  if (files.empty()) {
    std::fprintf(stderr, "fc-list gave no font files\n");
    return 1;
  }
  // The agent reads this JSON list of paths on its standard input.
  const std::string request = font_lib::write_text_list_json(files);

  std::string scratch_pattern = (fs::temp_directory_path() / "vexlo_font_bench.XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so the string must be writable and afterwards names the
  // created folder.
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
  // Each run sends the list on stdin with a 600-second limit and stores the output in `into`, so
  // after the timed runs `answer` holds the last run's reply, read back as a FontMap further down.
  const auto run_agent = [&](const std::string& paths_json, std::string& into) {
    auto run = font_lib::run_child({VEXLO_AGENT_PATH, "-m", "--files_stdin"}, paths_json, 600s);
    into = std::move(run.out);
    return run.exited_with(0);
  };
  const auto run_fc_cache = [](const fs::path& conf) {
    ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    const auto run = font_lib::run_child({"fc-cache", "-f"}, "", 600s);
    ::unsetenv("FONTCONFIG_FILE");
    return run.exited_with(0);
  };
  const auto agent = time_child_runs(runs, [&] { return run_agent(request, answer); });
  const auto fc_cache = time_child_runs(runs, [&] { return run_fc_cache(scratch / "fonts.conf"); });
  // One run of the collection inside this process, on one thread as its printed label says, timed
  // by wall clock only.
  const auto in_process = time_runs(1, [&] {
    return !font_lib::collect_font_map(files, 1).empty();
  });
  // time_child_runs gives empty lists when any run fails; the scratch folder is removed before
  // giving up.
  if (agent.wall_ms.empty() || fc_cache.wall_ms.empty()) {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    std::fprintf(stderr, "a run failed (agent %s, fc-cache %s)\n", agent.wall_ms.empty() ? "failed" : "ok",
                 fc_cache.wall_ms.empty() ? "failed" : "ok");
    return 1;
  }
  print_times("vexlo_agent -m --files_stdin (all cores)", agent.wall_ms);
  print_times("fc-cache -f, private cache folder", fc_cache.wall_ms);
  print_times("in-process collection, one thread", in_process);
  print_wall_and_cpu("vexlo_agent -m --files_stdin", agent);
  print_wall_and_cpu("fc-cache -f", fc_cache);
  // Medians of both lists are compared; with three runs each median is the middle time.
  std::printf("  ratio agent / fc-cache -f: wall %.2f, cpu %.2f (goal: at most 0.50 cpu)\n\n",
              median(agent.wall_ms) / median(fc_cache.wall_ms), median(agent.cpu_s) / median(fc_cache.cpu_s));

  if (set_size > 0) {
    // link_font_set gives an empty list when a link cannot be made, so a size other than set_size
    // means the set was not built; the private config over its folders is written either way.
    const auto linked = link_font_set(files, scratch / "linked", set_size);
    const fs::path linked_scratch = scratch / "linked_conf";
    fs::create_directories(linked_scratch);
    const std::string linked_conf = private_fontconfig(linked_scratch, parent_folders(linked));
    if (linked.size() != set_size) {
      std::fprintf(stderr, "could not link %zu font files below %s\n", set_size, scratch.c_str());
    } else {
      const std::string linked_request = font_lib::write_text_list_json(linked);
      std::string linked_answer;
      const auto linked_agent = time_child_runs(runs, [&] { return run_agent(linked_request, linked_answer); });
      const auto linked_fc = time_child_runs(runs, [&] { return run_fc_cache(linked_conf); });
      std::printf("%zu hard-linked font files in %zu folders\n", linked.size(), parent_folders(linked).size());
      if (linked_agent.wall_ms.empty() || linked_fc.wall_ms.empty()) {
        std::fprintf(stderr, "a run on the linked set failed\n");
      } else {
        print_wall_and_cpu("vexlo_agent -m --files_stdin", linked_agent);
        print_wall_and_cpu("fc-cache -f", linked_fc);
        std::printf("  ratio agent / fc-cache -f: wall %.2f, cpu %.2f (goal: at most 0.50 cpu)\n",
                    median(linked_agent.wall_ms) / median(linked_fc.wall_ms),
                    median(linked_agent.cpu_s) / median(linked_fc.cpu_s));
        std::printf("  agent answer: %zu bytes\n\n", linked_answer.size());
      }
    }
  }
  // Removing the scratch folder also removes the hard links and the private configs and caches;
  // the JSON part below needs only the agent's answer held in memory.
  std::error_code ignored;
  fs::remove_all(scratch, ignored);

  const auto fonts = font_lib::read_font_map_json(answer);
  if (!fonts) {
    std::fprintf(stderr, "the agent's answer is not a FontMap\n");
    return 1;
  }
  std::size_t faces = 0;
  for (const auto& [path, list] : *fonts) faces += list.size();
  font_lib::Cache cache;
  cache.fonts = *fonts;
  // Every listed file gets the current cache time and modified_at a fixed value, so the Cache
  // written below carries the same fonts twice, in fonts and in modified_fonts.
  for (const auto& file : files) cache.fonts_cached_at[file] = font_lib::cache_time_now();
  cache.modified_at = 1700000000;
  cache.modified_fonts = *fonts;
  const std::string map_json = font_lib::write_font_map_json(*fonts);
  // A failed write gives an empty string, whose size then prints as 0.
  const std::string cache_json = font_lib::write_cache_json(cache).value_or("");

  // Fifteen runs exceed print_times' five, so it prints the count, the fastest and the median
  // rather than each time.
  constexpr int JSON_RUNS = 15;
  std::printf("JSON of the result: %zu files with faces, %zu faces; FontMap %zu bytes, Cache %zu bytes\n",
              fonts->size(), faces, map_json.size(), cache_json.size());
  print_times("write FontMap", time_runs(JSON_RUNS, [&] { return !font_lib::write_font_map_json(*fonts).empty(); }));
  print_times("read FontMap", time_runs(JSON_RUNS, [&] { return font_lib::read_font_map_json(map_json).has_value(); }));
  print_times("write Cache (fonts + modified_fonts)", time_runs(JSON_RUNS, [&] { return font_lib::write_cache_json(cache).has_value(); }));
  print_times("read Cache", time_runs(JSON_RUNS, [&] { return font_lib::read_cache_json(cache_json).has_value(); }));
  return 0;
}
