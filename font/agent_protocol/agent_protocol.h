// What the catalogue and the font agent say to each other, written once for both sides: the
// agent's command line and the resident mode's framing. The words and bytes here are a contract
// with agents already installed beside older and newer apps, so they never change meaning.
//
//   vexlo_agent -m --files_stdin   JSON array of paths on standard input, FontMap on standard
//   output vexlo_agent -g --file=PATH --font_size=SIZE [--postscript=NAME] [--family=NAME]
//   [--style=NAME]
//                                  the SVG preview of one face on standard output
//   vexlo_agent --serve            previews as -g makes them, many in one process, for as long as
//                                  the app keeps descriptor 3 open
//
// The resident mode: the agent writes kServeGreeting to standard output, then reads requests from
// descriptor kServeRequestFd (its standard input is left alone, so a program that does not know
// the mode sees an empty standard input and ends) and writes one reply per request to standard
// output. It ends when descriptor 3 reaches its end: when the app closes it or exits in any way.
//
//   request: "<count>\n" then count times "<length>\n<bytes>": the face index hint ("-1" for
//            none) followed by the one-shot preview mode's arguments, "-g" first
//   reply:   "<exit code> <output length> <message length>\n<output><message>": what the one-shot
//            mode would write to standard output and standard error, and its exit status
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace agent_protocol {

inline constexpr std::string_view kMetadataMode = "-m";
inline constexpr std::string_view kFilesOnStdin = "--files_stdin";
inline constexpr std::string_view kPreviewMode = "-g";
inline constexpr std::string_view kFileOption = "--file=";
inline constexpr std::string_view kFontSizeOption = "--font_size=";
inline constexpr std::string_view kPostscriptOption = "--postscript=";
inline constexpr std::string_view kFamilyOption = "--family=";
inline constexpr std::string_view kStyleOption = "--style=";
inline constexpr std::string_view kServeMode = "--serve";

inline constexpr std::string_view kServeGreeting = "vexlo_agent serve 1\n";
inline constexpr int kServeRequestFd = 3;

// How the agent's own messages on standard error begin; the catalogue logs the lines that do.
inline constexpr std::string_view kReportPrefix = "vexlo_agent: ";

// The arguments of the metadata mode, after the program.
[[nodiscard]] std::vector<std::string> metadata_arguments();

// One preview: the file, the size, and the names that pick the face. A name that is present
// (an empty one too) is handed to the agent; an absent one is not, and the agent takes it as empty.
struct PreviewRequest {
  std::string path;
  float font_size = 0;
  std::optional<std::string> postscript;
  std::optional<std::string> family;
  std::optional<std::string> style;
};

// How the agent is told the size: the shortest decimal that reads back as the same float, never
// with an exponent ("12", "10.5", "NaN", "inf").
[[nodiscard]] std::string font_size_argument(float font_size);

// The preview mode's arguments, "-g" first. Each value is one argument of its own, never passed
// through a shell, so a name cannot become an option or a command.
[[nodiscard]] std::vector<std::string> preview_arguments(const PreviewRequest& request);

// The request those arguments carry: each option at most once, in any order; --file and
// --font_size are required. Otherwise the problem, for the agent's message.
[[nodiscard]] base::Result<PreviewRequest, std::string> parse_preview_arguments(
    const std::vector<std::string_view>& args);

// What one run of a mode writes and how it ends; a resident reply carries the same for a preview.
struct AgentReply {
  std::string out;  // for standard output
  std::string err;  // for standard error
  int exit_code = 0;
};

struct ServeRequest {
  long face_hint = -1;
  std::vector<std::string> args;
};

[[nodiscard]] std::string encode_serve_request(const ServeRequest& request);
[[nodiscard]] std::string encode_serve_reply(const AgentReply& reply);

// Takes one whole request off the front of `buffer`. Nothing while more bytes are needed; a
// malformed request sets `malformed`.
[[nodiscard]] std::optional<ServeRequest> take_serve_request(std::string& buffer, bool& malformed);

struct ServeReplyHeader {
  int exit_code = 0;
  std::size_t out_size = 0;
  std::size_t err_size = 0;
  std::size_t header_size = 0;  // bytes of the header line, its line feed included
};

// The header at the front of `buffer`; nothing while its line is incomplete. A malformed header
// sets `malformed`.
[[nodiscard]] std::optional<ServeReplyHeader> parse_serve_reply_header(std::string_view buffer, bool& malformed);

}  // namespace agent_protocol
