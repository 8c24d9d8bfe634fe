// Collecting metadata through the font agent: the exchange, the narrowing from a whole list to
// batches to single paths, and which outcomes are verdicts on a font.
//
// Only a verdict is stored, and a stored verdict holds until the file (or, for a failure, the
// agent) changes: a clean answer that lists the file, with or without faces, or a time-out or
// crash on the file alone from an agent that answers other requests. Everything else is a matter
// of the moment (an agent that cannot be started during an update of the app, no descriptors
// left, a host that reaps our children, an agent killed from outside or broken for every
// request), and leaves the paths as they were for the next update to ask again.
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

#include <fmt/format.h>

#include "agent_client/agent_batch.h"
#include "agent_client/agent_command.h"
#include "agent_client/agent_time_limits.h"
#include "agent_client/child_process.h"
#include "agent_protocol/agent_protocol.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_writer.h"
#include "cache_file/font_limits.h"
#include "catalogue/agent_lookup.h"
#include "catalogue/catalogue.h"
#include "catalogue/collection_progress.h"
#include "catalogue/font_collect.h"
#include "font_error.h"
#include "font_log.h"

namespace font_lib {

namespace {

// Room in an answer besides the files' own text: the braces, and a file or two above the limit
// that the catalogue then leaves out with a warning.
constexpr std::size_t kAnswerSlackBytes = std::size_t{64} << 10;

// A clean answer about `paths` files cannot be longer than that many files at their limit, nor
// longer than the whole catalogue may be; an agent that writes more is broken, and its answer is
// dropped instead of filling memory until the time limit.
std::size_t answer_cap(std::size_t paths) {
  const std::size_t files = std::min(paths, kMaxCatalogueJsonBytes / kMaxJsonBytesPerFile);
  return std::min(files * kMaxJsonBytesPerFile, kMaxCatalogueJsonBytes) + kAnswerSlackBytes;
}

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

std::string describe_status(int wait_status) {
  if (WIFSIGNALED(wait_status)) return "was killed by signal " + std::to_string(WTERMSIG(wait_status));
  if (WIFEXITED(wait_status)) return "exited with status " + std::to_string(WEXITSTATUS(wait_status));
  return "ended with wait status " + std::to_string(wait_status);
}

// The agent's own reports on standard error (a file it left out and why, a file that took more
// memory than it may have) begin with this; they go to the log. Anything else there (the
// parser's diagnostics, a crash's last words) is not for the app's log.
constexpr std::string_view kAgentReport = agent_protocol::kReportPrefix;
constexpr std::size_t kKeptMessageBytes = std::size_t{64} << 10;
constexpr std::size_t kLoggedReports = 20;

// A line of the agent's with its control characters written out, so that it cannot pass for
// lines of ours.
std::string printable(std::string_view line) {
  std::string out;
  for (const char c : base::utf8_lossy(line)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += fmt::format("\\x{:02x}", byte);
    } else {
      out += c;
    }
  }
  return out;
}

void log_agent_reports(std::string_view text) {
  std::size_t logged = 0;
  std::size_t more = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.starts_with(kAgentReport)) continue;
    if (logged == kLoggedReports) {
      ++more;
      continue;
    }
    ++logged;
    log()->warn("[fonts] font agent: {}", printable(line.substr(kAgentReport.size())));
  }
  if (more > 0) log()->warn("[fonts] font agent: {} more report(s) left out", more);
}

FontMap collect_in_process(const std::vector<std::string>& paths) {
  FontMap fonts;
  fonts.reserve(paths.size());
  for (const auto& path : paths) fonts.insert_or_assign(path, get_font_infos_for_font(path));
  return fonts;
}

// How one exchange ended.
enum class RunEnd : std::uint8_t {
  Answered,     // exited with 0 and wrote a readable answer
  NotStarted,   // the program could not be started (missing, not executable, no descriptors)
  NotWatched,   // the child could not be waited for (a host that reaps our children)
  Failed,       // crashed, exited with an error, or wrote something that is no answer
  TimedOut,     // stopped at its time limit
  TooLarge,     // wrote more than the request can take
};

struct Run {
  RunEnd end = RunEnd::Failed;
  FontMap fonts;  // when Answered
};

Run ask_agent(const AgentCommand& base, const std::vector<std::string>& paths) {
  AgentCommand command = base;
  const std::vector<std::string> mode = agent_protocol::metadata_arguments();
  command.args.insert(command.args.end(), mode.begin(), mode.end());
  const auto limit = agent_time_limit(paths.size());
  const std::size_t cap = answer_cap(paths.size());
  const ChildOutput run =
      run_child(command.argv(), write_text_list_json(paths), limit, {cap, kKeptMessageBytes});
  log_agent_reports(run.err);
  if (run.start_error) {
    log()->warn("[fonts] failed to start the font agent: {}", debug_system_error(run.start_error));
    return {RunEnd::NotStarted, {}};
  }
  if (run.timed_out) {
    log()->warn("[fonts] font agent timed out after {} ms on {} path(s); it was stopped",
                limit.count(), paths.size());
    return {RunEnd::TimedOut, {}};
  }
  if (run.wait_error) {
    log()->error("[fonts] error parsing font metadata: {}", debug_system_error(run.wait_error));
    return {RunEnd::NotWatched, {}};
  }
  if (run.out_overflowed) {
    log()->warn("[fonts] font agent wrote more than {} bytes about {} path(s); its answer was dropped",
                cap, paths.size());
    return {RunEnd::TooLarge, {}};
  }
  if (!run.exited_with(0)) {
    log()->warn("[fonts] font agent {} on {} path(s); its answer was dropped",
                describe_status(run.wait_status), paths.size());
    return {RunEnd::Failed, {}};
  }
  auto fonts = read_font_map_json(base::utf8_lossy(run.out));
  if (!fonts) {
    log()->warn("[fonts] font agent's answer on {} path(s) cannot be read; it was dropped", paths.size());
    return {RunEnd::Failed, {}};
  }
  return {RunEnd::Answered, std::move(*fonts)};
}

// The narrowing of one collection, and what it found out.
class Collection {
 public:
  explicit Collection(bool agent_failing_before) : agent_failing_before_(agent_failing_before) {}

  void collect(const std::vector<std::string>& paths) {
    total_ = paths.size();
    progress(0);
    narrow(paths);
    progress(total_);
  }

  // Every path answered for, asked about or not, with its faces (an empty list: none).
  FontMap answered;
  // Paths the agent timed out or crashed on alone.
  std::vector<std::string> failed_alone;
  // The agent failed even on an empty request.
  bool agent_failing = false;

 private:
  void narrow(const std::vector<std::string>& paths) {
    // Without an agent, find_agent() has said so.
    if (auto command = find_agent()) command_ = std::move(command).value();
    // An agent that failed on everything last time shows first that it works again.
    if (command_ && agent_failing_before_ && !paths.empty() && !agent_works()) {
      agent_failing = true;
      give_up(paths.size());
      return;
    }
    std::vector<std::string> left = paths;
    if (paths.size() >= FONT_BATCH_SIZE) {
      left = take(ask(paths), paths);
      if (left.empty() || gave_up_) return;
    }
    log()->info("[fonts] trying in batches of {}...", FONT_BATCH_SIZE);
    for (std::size_t start = 0; start < left.size() && !gave_up_; start += FONT_BATCH_SIZE) {
      const std::size_t end = std::min(left.size(), start + FONT_BATCH_SIZE);
      const std::vector<std::string> batch(left.begin() + static_cast<std::ptrdiff_t>(start),
                                           left.begin() + static_cast<std::ptrdiff_t>(end));
      // Files before this batch whose run is over: the whole list's answers, the earlier batches.
      const std::size_t done = total_ - left.size() + start;
      progress(done);
      const std::vector<std::string> unanswered = take(ask(batch), batch);
      if (unanswered.empty() || gave_up_) continue;
      log()->warn("[fonts] failed to cache batch of fonts: {}", debug_list(unanswered));
      for (std::size_t i = 0; i < unanswered.size() && !gave_up_; ++i) {
        progress(done + batch.size() - unanswered.size() + i);
        ask_alone(unanswered[i], unanswered.size() - i);
      }
    }
  }

  // Counted in files whose run is over, whatever it gave; each count is reported once.
  void progress(std::size_t done) {
    if (total_ == 0 || reported_ == done) return;
    reported_ = done;
    report_collection_progress(done, total_);
  }

  Run ask(const std::vector<std::string>& paths) {
    if (!command_) {
      // In this process nothing fails without being a verdict: every path is answered.
      return {RunEnd::Answered, collect_in_process(paths)};
    }
    Run run = ask_agent(*command_, paths);
    if (run.end == RunEnd::Answered) works_ = true;
    return run;
  }

  // Keeps what the run answered; gives the paths it left without an answer, or none once the
  // collection has given up.
  std::vector<std::string> take(Run run, const std::vector<std::string>& asked) {
    if (run.end == RunEnd::NotStarted || run.end == RunEnd::NotWatched) {
      give_up(asked.size());
      return {};
    }
    if (run.end != RunEnd::Answered) return asked;
    std::vector<std::string> unanswered;
    for (const auto& path : asked) {
      if (!run.fonts.contains(path)) unanswered.push_back(path);
    }
    for (auto& [path, faces] : run.fonts) answered.insert_or_assign(path, std::move(faces));
    return unanswered;
  }

  // The last step for a path a batch left without an answer.
  void ask_alone(const std::string& path, std::size_t left) {
    const std::vector<std::string> alone{path};
    Run run = ask(alone);
    if (run.end == RunEnd::NotStarted || run.end == RunEnd::NotWatched) {
      give_up(left);
      return;
    }
    if (run.end == RunEnd::Answered) {
      if (take(std::move(run), alone).empty()) return;
      log()->warn("[fonts] failed to parse font: {}", base::quoted(path));
      return;
    }
    if (!agent_works()) {
      agent_failing = true;
      give_up(left);
      return;
    }
    if (run.end == RunEnd::TooLarge) {
      // Alone, the file's own text went past its limit: a file over the limits.
      log()->warn(
          "[fonts] font file left out of the catalogue, it has more than {} bytes of "
          "catalogue text: {}",
          kMaxJsonBytesPerFile, base::quoted(path));
      answered.insert_or_assign(path, std::vector<FontInfo>{});
      return;
    }
    log()->warn("[fonts] font agent {} on {}; it is left out until the file or the agent changes",
                run.end == RunEnd::TimedOut ? "timed out" : "failed", base::quoted(path));
    failed_alone.push_back(path);
  }

  // Whether a failure on one file says something about the file: only if the agent answers
  // requests at all. Found out once per collection, with an empty request when no run has been
  // answered yet.
  bool agent_works() {
    if (!works_ && !probed_) {
      probed_ = true;
      static_cast<void>(ask({}));
    }
    return works_;
  }

  void give_up(std::size_t left) {
    gave_up_ = true;
    log()->warn("[fonts] font agent is not usable now; {} path(s) are asked for again at the next update",
                left);
  }

  bool agent_failing_before_;
  std::size_t total_ = 0;
  std::optional<std::size_t> reported_;
  std::optional<AgentCommand> command_;  // nothing: the agent cannot be located
  bool works_ = false;
  bool probed_ = false;
  bool gave_up_ = false;
};

// File systems take status times from a coarse clock, up to one kernel tick (10 ms at the
// coarsest) behind the precise clock that stamps are read from; a margin on top.
constexpr std::chrono::milliseconds kFileClockTick{20};

std::optional<std::chrono::nanoseconds> since_epoch(const std::optional<base::FileStamp>& stamp) {
  // Far-off times (a broken clock) are left out rather than overflow nanoseconds.
  if (!stamp || stamp->changed_s < 0 || stamp->changed_s > 4'000'000'000) return std::nullopt;
  return std::chrono::seconds(stamp->changed_s) + std::chrono::nanoseconds(stamp->changed_ns);
}

// The stamp of a collection that starts now. It is set a tick back, so that a change made from
// now on has a later status time even on a coarse clock and is never missed. A file changed
// within the last tick would then look changed again at the next update, so that tick is waited
// out first: at most one tick, and only right after a change.
CacheTime collection_stamp(const std::vector<std::optional<base::FileStamp>>& files) {
  using std::chrono::nanoseconds;
  nanoseconds newest{0};
  for (const auto& file : files) {
    if (const auto time = since_epoch(file)) newest = std::max(newest, *time);
  }
  const nanoseconds wait =
      newest + kFileClockTick - std::chrono::system_clock::now().time_since_epoch();
  if (wait > nanoseconds::zero() && wait <= 2 * kFileClockTick) std::this_thread::sleep_for(wait);
  return CacheTime(std::chrono::system_clock::now().time_since_epoch() - kFileClockTick);
}

}  // namespace

const std::optional<FileIdentity>& AgentProgram::identity() {
  if (!looked_up_) {
    looked_up_ = true;
    if (const auto command = get_base_command()) {
      if (const auto stamp = base::file_stamp(command.value().program)) identity_ = file_identity(*stamp);
    }
  }
  return identity_;
}

FontMap Catalogue::get_font_infos_for_paths(const std::vector<std::string>& paths) {
  const auto command = find_agent();
  if (!command) return collect_in_process(paths);
  return ask_agent(command.value(), paths).fonts;
}

std::vector<std::string> Catalogue::cache_fonts(std::vector<std::string> paths) {
  // Taken before any agent run starts: a file changed while it is being read then has a later
  // status time than its stamp, and another identity than the one recorded, and is collected
  // again at the next update.
  std::vector<std::optional<base::FileStamp>> files(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) files[i] = base::file_stamp(paths[i]);
  const CacheTime started = collection_stamp(files);

  Collection collection(memo.agent_failing);
  collection.collect(paths);
  memo.agent_failing = collection.agent_failing;
  FontMap& answered = collection.answered;
  drop_fonts_over_limits(answered);

  const std::unordered_set<std::string_view> asked(paths.begin(), paths.end());
  for (auto& [path, faces] : answered) {
    if (!faces.empty()) {
      fonts.insert_or_assign(path, std::move(faces));
    } else if (asked.contains(path)) {
      // A verdict: the file as it is now has no face to show, whatever it had before.
      fonts.erase(path);
    }
  }
  for (const auto& path : collection.failed_alone) fonts.erase(path);
  drop_fonts_over_catalogue_bounds(fonts);
  memo.fonts_generation += 1;

  AgentProgram agent;
  const std::unordered_set<std::string_view> failed(collection.failed_alone.begin(),
                                                    collection.failed_alone.end());
  std::vector<std::string> decided;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    const bool failed_on = failed.contains(path);
    if (!failed_on && !answered.contains(path)) continue;
    decided.push_back(path);
    fonts_cached_at.insert_or_assign(path, started);
    if (!files[i]) {
      // Gone, or not to be queried: nothing to tell a later file at this path from it by.
      fonts_read_from.erase(path);
      continue;
    }
    ReadFrom& read_from = fonts_read_from[path];
    read_from.file = file_identity(*files[i]);
    read_from.failed_agent = failed_on ? agent.identity() : std::nullopt;
  }
  return decided;
}

}  // namespace font_lib
