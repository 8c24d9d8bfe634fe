// Previews go through the font agent so that a font file which crashes or hangs the renderer takes
// down a child process, never the app; the in-process renderer is only the fallback for a build
// without the agent.
#include "catalogue/font_preview.h"

#include <sys/wait.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "agent_client/agent_command.h"
#include "agent_client/agent_time_limits.h"
#include "agent_client/child_process.h"
#include "agent_protocol/agent_protocol.h"
#include "base/file_stamp.h"
#include "base/text.h"
#include "base/utf8.h"
#include "catalogue/agent_lookup.h"
#include "catalogue/catalogue_lock.h"
#include "catalogue/mac_font_files.h"
#include "font_log.h"
#include "test_seams/agent_seams.h"
#include "text_tools/preview.h"

namespace font_lib {

namespace {

// A family name set in outlines is a few kilobytes per glyph even in a detailed CJK face, so a
// real name stays far below this; a font made to draw megabytes of outlines for its name is
// refused instead of filling memory and the app's window.
constexpr std::size_t kMaxSvgBytes = std::size_t{4} << 20;
// The start of a runaway message is message enough.
constexpr std::size_t kMaxMessageBytes = std::size_t{1} << 20;

bool is_blank(std::string_view text) {
  for (const std::uint32_t c : base::decode_utf8(text)) {
    if (!base::is_white_space(c)) return false;
  }
  return true;
}

using Unexpected = base::unexpected<FontError>;

Unexpected svg_failure(std::string message, std::optional<std::error_code> cause = std::nullopt) {
  return Unexpected(FontError::failed_to_generate_svg({std::move(message), cause}));
}

Unexpected too_large() {
  return svg_failure("process returned an SVG of more than " + std::to_string(kMaxSvgBytes) +
                     " bytes");
}

Unexpected agent_failure(std::string what, std::error_code cause) {
  return svg_failure(std::move(what) + ": " + cause.message(), cause);
}

// A failed preview is not tried again until the file's stamp (or the agent's) changes.
using FileStamp = base::FileStamp;

// Who a failed preview speaks for. Only the agent's own answer about the font (its message, an
// empty or oversized document) is a lasting failure, given again without a run until the file
// or the agent changes. A crash or a time-out may be the font's doing or not (the agent killed or
// stopped from outside, or ended with its parent); it counts only once a fresh agent has failed
// the same way. A start or a wait that failed is this moment's, never the font's.
enum class Failure : std::uint8_t { None, Answer, Crash, Moment };

struct Outcome {
  base::Result<std::string, FontError> svg{std::string()};
  Failure failure = Failure::None;
};

// One run's output; `broke` when the resident agent died or broke the exchange before its reply.
struct PreviewRun {
  ChildOutput output;
  bool broke = false;
};

// What the agent's output says, whether it ran for this preview alone or as the resident agent.
Outcome interpret(const PreviewRun& preview, std::chrono::milliseconds limit) {
  const ChildOutput& run = preview.output;
  if (run.start_error) {
    return {agent_failure("failed to start the font agent", run.start_error), Failure::Moment};
  }
  if (run.timed_out) {
    return {svg_failure("the font agent did not finish within " + std::to_string(limit.count()) +
                            " ms and was stopped",
                        std::make_error_code(std::errc::timed_out)),
            Failure::Crash};
  }
  if (run.wait_error) return {agent_failure("failed to wait for the font agent", run.wait_error), Failure::Moment};
  // Whatever the exit status, a message means failure and an SVG without one means success.
  const bool crashed = preview.broke || WIFSIGNALED(run.wait_status);
  std::string message = base::utf8_lossy(run.err);
  if (!message.empty()) return {svg_failure(std::move(message)), crashed ? Failure::Crash : Failure::Answer};
  if (run.out_overflowed) return {too_large(), Failure::Answer};
  std::string svg = base::utf8_lossy(run.out);
  if (is_blank(svg)) {
    // Said in the app's log as the preview's reason, where a crash must not pass for a quiet agent.
    if (WIFSIGNALED(run.wait_status)) {
      return {svg_failure("process returned empty SVG: the font agent was killed by signal " +
                          std::to_string(WTERMSIG(run.wait_status))),
              Failure::Crash};
    }
    return {svg_failure("process returned empty SVG"), crashed ? Failure::Crash : Failure::Answer};
  }
  return {std::move(svg)};
}

std::optional<std::size_t> serve_reply_size(std::string_view received, bool& malformed) {
  const auto header = agent_protocol::parse_serve_reply_header(received, malformed);
  if (!header) return std::nullopt;
  return header->header_size + header->out_size + header->err_size;
}

// The agent kept running across previews, so that a preview costs no process start. One preview
// at a time goes to it; a preview asked for meanwhile (from another thread) runs in an agent of
// its own, as does every preview when the agent at hand does not know the resident mode.
struct ResidentAgent {
  std::mutex mutex;
  ResidentChild child;
  std::optional<FileStamp> running;  // the program the child was started from
  std::optional<FileStamp> refused;  // a program that did not take up the resident mode
};

// Process-wide on purpose, as the agent it runs is one per app: leaked, since the agent ends with
// our process, by the end of its requests.
ResidentAgent& resident_agent() {
  static auto* const agent = new ResidentAgent;
  return *agent;
}

// The resident agent's answer, or nothing when the preview is to run in an agent of its own.
std::optional<PreviewRun> ask_resident(const AgentCommand& command, const FileStamp& program,
                                       const agent_protocol::ServeRequest& request,
                                       std::chrono::milliseconds limit) {
  ResidentAgent& agent = resident_agent();
  std::unique_lock lock(agent.mutex, std::try_to_lock);
  if (!lock || agent.refused == program) return std::nullopt;
  // A new agent (the app was updated) replaces the running one.
  if (agent.child.running() && agent.running != program) agent.child.stop();
  if (!agent.child.running()) {
    const ResidentChild::Start started =
        agent.child.start({command.program, std::string(agent_protocol::kServeMode)},
                          agent_protocol::kServeGreeting, limit);
    if (started.refused || started.timed_out) agent.refused = program;
    if (!agent.child.running()) return std::nullopt;
    agent.running = program;
  }
  const std::size_t cap = kMaxSvgBytes + kMaxMessageBytes + 64;
  ResidentChild::Exchange exchange =
      agent.child.exchange(agent_protocol::encode_serve_request(request), limit, serve_reply_size, cap);
  PreviewRun run;
  if (exchange.complete) {
    bool malformed = false;
    const auto header = agent_protocol::parse_serve_reply_header(exchange.reply, malformed);
    run.output.out = exchange.reply.substr(header->header_size, header->out_size);
    run.output.err = exchange.reply.substr(header->header_size + header->out_size);
    run.output.wait_status = header->exit_code << 8;
    return run;
  }
  // A reply too large to take: the one-shot run's cap, as far as the caller can tell.
  if (exchange.malformed) {
    bool malformed = false;
    if (agent_protocol::parse_serve_reply_header(exchange.reply, malformed)) {
      run.output.out_overflowed = true;
    } else {
      run.output.err = "the font agent sent a malformed reply";
      run.broke = true;
    }
    return run;
  }
  run.output.timed_out = exchange.timed_out;
  run.output.wait_error = exchange.error;
  run.output.wait_status = exchange.wait_status;
  // The agent died on this preview: it fails as a one-shot agent's crash does, and the next
  // preview starts a new agent.
  run.output.err = std::move(exchange.err);
  run.broke = exchange.died;
  return run;
}

Outcome ask_agent(AgentCommand command, const std::optional<FileStamp>& program, const PreviewRequest& request,
                  long face_hint) {
  command.args = agent_protocol::preview_arguments(request);
  const auto limit = agent_time_limits().preview;
  if (program) {
    if (auto run = ask_resident(command, *program, {face_hint, command.args}, limit)) return interpret(*run, limit);
  }
  return interpret({run_child(command.argv(), "", limit, {kMaxSvgBytes, kMaxMessageBytes}), false},
                   limit);
}

// A request's key: a digest of the file and of everything handed to the renderer, so that a key
// costs 16 bytes whatever the names it was made from. 128 bits of FNV-1a: not made to withstand
// a forger, which the app's own calls are not, and far from any accidental collision among the
// few thousand keys kept.
using RequestKey = std::pair<std::uint64_t, std::uint64_t>;

class RequestDigest {
 public:
  void add(std::string_view bytes) {
    // The length first, so that no two sequences of texts run together into the same bytes.
    const std::uint64_t length = bytes.size();
    for (unsigned shift = 0; shift < 64; shift += 8) add_byte(static_cast<unsigned char>(length >> shift));
    for (const char c : bytes) add_byte(static_cast<unsigned char>(c));
  }
  [[nodiscard]] RequestKey key() const {
    return {static_cast<std::uint64_t>(hash_ >> 64U), static_cast<std::uint64_t>(hash_)};
  }

 private:
  void add_byte(unsigned char byte) {
    hash_ ^= byte;
    hash_ *= kPrime;
  }
  // GCC and Clang's 128-bit integer, which -Wpedantic would flag.
  __extension__ typedef unsigned __int128 Wide;
  static constexpr Wide kPrime = (static_cast<Wide>(1) << 88U) + 0x13BU;
  Wide hash_ = (static_cast<Wide>(0x6C62272E07BB0142ULL) << 64U) + 0x62B821756295C58DULL;
};

// Failed previews, so that a font which hangs or breaks the renderer costs its time limit once
// per change of the file rather than on every call. Bounded in entries (emptied when full) and in
// each entry's size: a digest for a key and the start of the message.
class FailedPreviews {
 public:
  using Stamps = std::pair<FileStamp, FileStamp>;  // the file's and the agent's
  static constexpr std::size_t kMaxEntries = 1024;
  static constexpr std::size_t kMaxKeptMessageBytes = 4096;

  std::optional<FontError> find(const RequestKey& key, const Stamps& stamp) {
    const std::lock_guard lock(mutex_);
    const auto found = failures_.find(key);
    if (found == failures_.end()) return std::nullopt;
    if (found->second.first == stamp) return found->second.second;
    failures_.erase(found);
    return std::nullopt;
  }

  void remember(const RequestKey& key, const Stamps& stamp, const FontError& error) {
    FontError kept = error;
    if (error.kind() == FontErrorKind::FailedToGenerateSvg &&
        error.error().message.size() > kMaxKeptMessageBytes) {
      kept = FontError::failed_to_generate_svg(
          {base::utf8_lossy(error.error().message.substr(0, kMaxKeptMessageBytes)),
           error.error().cause});
    }
    const std::lock_guard lock(mutex_);
    if (failures_.size() >= kMaxEntries) failures_.clear();
    failures_.insert_or_assign(key, std::pair{stamp, std::move(kept)});
  }

 private:
  std::mutex mutex_;
  std::map<RequestKey, std::pair<Stamps, FontError>> failures_;
};

// Process-wide on purpose, beside the catalogue whose files it speaks for: leaked, as the catalogue
// is, so that no destructor runs while another thread previews.
FailedPreviews& failed_previews() {
  static auto* const failures = new FailedPreviews;
  return *failures;
}

RequestKey request_key(const PreviewRequest& request) {
  RequestDigest digest;
  digest.add(request.path);
  for (const auto* name : {&request.postscript, &request.family, &request.style}) {
    digest.add(name->has_value() ? "+" : "-");
    if (*name) digest.add(**name);
  }
  digest.add(agent_protocol::font_size_argument(request.font_size));
  return digest.key();
}

}  // namespace

int resident_preview_agent_pid() {
  ResidentAgent& agent = resident_agent();
  const std::lock_guard lock(agent.mutex);
  return agent.child.running() ? agent.child.pid() : -1;
}

base::Result<std::string, FontError> generate_svg_unsanitized(const PreviewRequest& request) {
  bindings::PreviewResult result =
      bindings::MakeSVG(request.path, request.font_size, request.postscript.value_or(""),
                        request.family.value_or(""), request.style.value_or(""), std::string());
  // The same error as the agent's: its message is what the agent would write to standard error.
  if (!result) return svg_failure(base::utf8_lossy(std::string(bindings::previewFailureMessage(result.error()))));
  if (result->size() > kMaxSvgBytes) return too_large();
  return std::move(*result);
}

namespace {

struct Corrected {
  std::string file;
  long face_hint = -1;
};

// Where the catalogue saw the face: the position of the first record with the PostScript name,
// when the file's records are one per face (no named instances) and no earlier record matches by
// family and style. The agent checks the hint against the file, so a wrong one costs only time.
long face_hint_for(const std::vector<FontInfo>& faces, const std::optional<std::string>& postscript,
                   const std::optional<std::string>& family, const std::optional<std::string>& style) {
  if (!postscript || postscript->empty()) return -1;
  const bool by_names = family && style && !family->empty() && !style->empty();
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (faces[i].variation_axes) return -1;
  }
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (faces[i].postscript == *postscript) return static_cast<long>(i);
    if (by_names && faces[i].family == *family && faces[i].style == *style) return -1;
  }
  return -1;
}

base::Result<Corrected, FontError> correct(const std::string& path, const std::optional<std::string>& postscript,
                              const std::optional<std::string>& family, const std::optional<std::string>& style) {
  const auto cache = lock_catalogue();
  if (cache->should_update_cached_font(path)) cache->update_cache_if_needed();
  const auto entry = cache->fonts.find(path);
  if (entry == cache->fonts.end()) return Unexpected(FontError::invalid_path_parameter(path));
  std::optional<std::string> name = postscript;
  if (!name && !entry->second.empty()) name = entry->second.front().postscript;
  auto corrected = fonts_mac::get_corrected_font_file_path(path, name);
  if (!corrected) return Unexpected(FontError::failed_to_correct_path(path, postscript));
  // A resource fork holds other data than the catalogue read.
  const long hint = *corrected == path ? face_hint_for(entry->second, postscript, family, style) : -1;
  return Corrected{std::move(*corrected), hint};
}

}  // namespace

namespace {

// The agent's answer; a preview that crashed or hung the agent goes once more to a fresh one.
Outcome ask_agent_twice(const AgentCommand& command, const std::optional<FileStamp>& program,
                        const PreviewRequest& request, long face_hint) {
  Outcome outcome = ask_agent(command, program, request, face_hint);
  if (outcome.failure != Failure::Crash) return outcome;
  // The resident agent is gone by now (stopped at its limit or dead): the next run has a fresh one.
  constexpr std::size_t kLoggedMessageBytes = 200;
  log()->warn("[fonts] preview of {} failed in the font agent ({}); asking a fresh agent once more",
              base::quoted(request.path),
              base::quoted(base::utf8_lossy(
                  outcome.svg.error().error().message.substr(0, kLoggedMessageBytes))));
  return ask_agent(command, program, request, face_hint);
}

}  // namespace

base::Result<std::string, FontError> sanitized_corrected_font_path(
    const std::string& path, const std::optional<std::string>& postscript) {
  auto corrected = correct(path, postscript, std::nullopt, std::nullopt);
  if (!corrected) return Unexpected(corrected.error());
  return std::move(corrected.value().file);
}

base::Result<std::string, FontError> get_font_preview(const PreviewRequest& asked) {
  auto corrected = correct(asked.path, asked.postscript, asked.family, asked.style);
  if (!corrected) return Unexpected(corrected.error());
  // What the renderer is asked: the same face of the readable file.
  PreviewRequest request = asked;
  request.path = std::move(corrected.value().file);
  auto command = find_agent();
  // Taken before the run, so that a file changed during it is tried again. A new agent (an update
  // of the app) may well render what the last one could not, so it counts as a change as well.
  const std::optional<FileStamp> file_stamp = base::file_stamp(request.path);
  const std::optional<FileStamp> agent_stamp = command ? base::file_stamp(command.value().program) : FileStamp{};
  std::optional<std::pair<FileStamp, FileStamp>> stamp;
  if (file_stamp && agent_stamp) stamp.emplace(*file_stamp, *agent_stamp);
  const RequestKey key = request_key(request);
  if (stamp) {
    if (auto failure = failed_previews().find(key, *stamp)) return Unexpected(*std::move(failure));
  }
  Outcome outcome;
  if (command) {
    outcome = ask_agent_twice(command.value(), agent_stamp, request, corrected.value().face_hint);
  } else {
    outcome.svg = generate_svg_unsanitized(request);
    if (!outcome.svg) outcome.failure = Failure::Answer;
  }
  // A file changed moments ago may change again within its time stamp's tick, so its failure is
  // not kept: the next preview asks again.
  const bool lasting = outcome.failure == Failure::Answer || outcome.failure == Failure::Crash;
  if (lasting && stamp && base::is_settled(*file_stamp)) {
    failed_previews().remember(key, *stamp, outcome.svg.error());
  }
  return std::move(outcome.svg);
}

base::Result<std::string, FontError> get_font_preview(const std::string& path,
                                                      const std::optional<std::string>& postscript,
                                                      const std::optional<std::string>& family,
                                                      const std::optional<std::string>& style,
                                                      float font_size) {
  return get_font_preview(PreviewRequest{path, font_size, postscript, family, style});
}

}  // namespace font_lib
