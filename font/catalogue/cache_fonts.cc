// Collecting metadata through the font agent: the exchange, and the narrowing from a whole list
// to batches to single paths.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "agent_client/agent_command.h"
#include "agent_client/agent_time_limits.h"
#include "agent_client/child_process.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cache_file/font_cache.h"
#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_writer.h"
#include "catalogue/agent_lookup.h"
#include "catalogue/collection_progress.h"
#include "catalogue/font_collect.h"
#include "catalogue/font_log.h"
#include "font_error.h"
#include "font_limits.h"

namespace font_lib {

namespace {

// Far beyond any real answer (a few hundred bytes per face); an agent that writes more is broken
// and its answer is dropped instead of filling memory until the time limit.
constexpr std::size_t MAX_ANSWER_BYTES = std::size_t{256} << 20;

// ["a", "b"], the way a list of paths appears in messages.
std::string debug_list(const std::vector<std::string>& paths) {
  std::string out = "[";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) out += ", ";
    out += base::quoted(paths[i]);
  }
  out += ']';
  return out;
}

std::string debug_system_error(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

FontMap collect_in_process(const std::vector<std::string>& paths) {
  FontMap fonts;
  fonts.reserve(paths.size());
  for (const auto& path : paths) fonts.insert_or_assign(path, get_font_infos_for_font(path));
  return fonts;
}

// One exchange's answer; `timed_out` when the agent was stopped at its time limit.
struct Answer {
  FontMap fonts;
  bool timed_out = false;
};

Answer ask_agent(const AgentCommand& base, const std::vector<std::string>& paths) {
  AgentCommand command = base;
  command.args.emplace_back("-m");
  command.args.emplace_back("--files_stdin");
  const auto limit = agent_time_limit(paths.size());
  // Standard error is drained but not kept: nothing looks at it, and a chatty agent must not
  // cost memory.
  const ChildOutput run =
      run_child(command.argv(), write_text_list_json(paths), limit, {MAX_ANSWER_BYTES, 0});
  // Each failure is said here, where its cause is known; the callers see only an empty answer and
  // narrow the request down.
  if (run.start_error) {
    log()->warn("[fonts] failed to start the font agent: {}", debug_system_error(run.start_error));
    return {};
  }
  if (run.timed_out) {
    log()->warn("[fonts] font agent timed out after {} ms on {} path(s); it was stopped",
                limit.count(), paths.size());
    return {{}, true};
  }
  if (run.wait_error) {
    log()->error("[fonts] error parsing font metadata: {}", debug_system_error(run.wait_error));
    return {};
  }
  if (run.out_overflowed) {
    log()->warn("[fonts] font agent's answer on {} path(s) is over {} bytes; it was dropped", paths.size(),
                MAX_ANSWER_BYTES);
    return {};
  }
  // A whole answer is taken however the agent ended afterwards.
  if (auto fonts = read_font_map_json(base::utf8_lossy(run.out))) return {*std::move(fonts), false};
  if (WIFSIGNALED(run.wait_status)) {
    log()->warn("[fonts] font agent was killed by signal {} on {} path(s); its answer was dropped",
                WTERMSIG(run.wait_status), paths.size());
  } else if (WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) != 0) {
    log()->warn("[fonts] font agent's answer on {} path(s) cannot be read (it exited with status {}); "
                "it was dropped",
                paths.size(), WEXITSTATUS(run.wait_status));
  } else {
    log()->warn("[fonts] font agent's answer on {} path(s) cannot be read; it was dropped", paths.size());
  }
  return {};
}

Answer ask_for_paths(const std::vector<std::string>& paths) {
  const auto command = find_agent();
  if (!command) return {collect_in_process(paths), false};
  return ask_agent(command.value(), paths);
}

// File systems take status times from a coarse clock, up to one kernel tick (10 ms at the
// coarsest) behind the precise clock that stamps are read from; a margin on top.
constexpr std::chrono::milliseconds FILE_CLOCK_TICK{20};

std::optional<std::chrono::nanoseconds> since_epoch(const FileTime& time) {
  // Far-off times (a broken clock) are left out rather than overflow nanoseconds.
  if (!time.ok || time.secs < 0 || time.secs > 4'000'000'000) return std::nullopt;
  return std::chrono::seconds(time.secs) + std::chrono::nanoseconds(time.nanos);
}

// The stamp of a collection that starts now. It is set a tick back, so that a change made from
// now on has a later status time even on a coarse clock and is never missed. A file changed
// within the last tick would then look changed again at the next update, so that tick is waited
// out first: at most one tick, and only right after a change.
CacheTime collection_stamp(const std::vector<std::string>& paths) {
  using std::chrono::nanoseconds;
  nanoseconds newest{0};
  for (const auto& path : paths) {
    if (const auto time = since_epoch(file_status_time(path))) newest = std::max(newest, *time);
  }
  const nanoseconds wait = newest + FILE_CLOCK_TICK -
                           std::chrono::system_clock::now().time_since_epoch();
  if (wait > nanoseconds::zero() && wait <= 2 * FILE_CLOCK_TICK) std::this_thread::sleep_for(wait);
  return CacheTime(std::chrono::system_clock::now().time_since_epoch() - FILE_CLOCK_TICK);
}

}  // namespace

FontMap Cache::get_font_infos_for_paths(const std::vector<std::string>& paths) {
  return ask_for_paths(paths).fonts;
}

void Cache::cache_fonts(std::vector<std::string> paths) {
  // Taken before any agent run starts: a file changed while it is being read then has a later
  // status time than its stamp and is collected again at the next update.
  const CacheTime started = collection_stamp(paths);
  // Counted in files whose run is over, whatever it gave: a batch, or each file after a failed one.
  const auto progress = [total = paths.size()](std::size_t done) {
    if (total > 0) report_collection_progress(done, total);
  };
  progress(0);
  std::unordered_set<std::string> hung;
  FontMap results;
  if (paths.size() >= FONT_BATCH_SIZE) results = get_font_infos_for_paths(paths);
  if (results.empty()) {
    log()->info("[fonts] trying in batches of {}...", FONT_BATCH_SIZE);
    for (std::size_t start = 0; start < paths.size(); start += FONT_BATCH_SIZE) {
      if (start > 0) progress(start);
      const std::size_t end = std::min(paths.size(), start + FONT_BATCH_SIZE);
      const std::vector<std::string> batch(paths.begin() + static_cast<std::ptrdiff_t>(start),
                                           paths.begin() + static_cast<std::ptrdiff_t>(end));
      FontMap answer = get_font_infos_for_paths(batch);
      if (!answer.empty()) {
        for (auto& [path, faces] : answer) results.insert_or_assign(path, std::move(faces));
        continue;
      }
      log()->warn("[fonts] failed to cache batch of fonts: {}", debug_list(batch));
      for (std::size_t i = start; i < end; ++i) {
        if (i > start) progress(i);
        const std::string& path = paths[i];
        const FileTime before_run = file_status_time(path);
        Answer answer_for_one = ask_for_paths({path});
        FontMap& single = answer_for_one.fonts;
        if (answer_for_one.timed_out) {
          // Slowness is not a verdict on the file (a network folder, a sleeping disk, a loaded
          // machine): it stays unstamped for the next process, and this one leaves it alone
          // until it changes, so it costs one time limit rather than one per update.
          log()->warn("[fonts] font agent timed out on {}; not asked for again in this process "
                      "unless the file changes",
                      base::quoted(path));
          hung.insert(path);
          memo.timed_out.insert_or_assign(path, before_run);
          continue;
        }
        if (single.empty()) {
          log()->warn("[fonts] failed to parse font: {}", base::quoted(path));
          continue;
        }
        for (auto& [key, faces] : single) results.insert_or_assign(key, std::move(faces));
      }
    }
  }
  progress(paths.size());
  drop_fonts_over_limits(results);
  // An empty list never replaces faces collected earlier: a file that has become unreadable
  // keeps what it had.
  for (auto& [path, faces] : results) {
    if (!faces.empty()) fonts.insert_or_assign(path, std::move(faces));
  }
  memo.fonts_generation += 1;
  for (const auto& path : paths) {
    if (hung.contains(path)) continue;
    memo.timed_out.erase(path);
    fonts_cached_at.insert_or_assign(path, started);
  }
}

}  // namespace font_lib
