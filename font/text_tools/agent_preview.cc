/*
 * Answers one preview request given as command-line arguments. ParseArguments checks for the -g
 * mode and reads the options into a PreviewRequest. AnswerPreviewRequest hands that request to
 * bindings::MakeSVG, with file mapping, the caller's face hint and its unpacked-font store. The
 * SVG or the failure text is packed into a PreviewReply. Malformed arguments give exit code 2 with
 * the problem and the usage text; a preview that fails gives exit code 1.
 */
#include "text_tools/agent_preview.h"

#include <charconv>
#include <optional>

#include "base/result.h"
#include "base/text.h"
#include "text_tools/preview.h"

namespace bindings {
namespace {

// Appended to every refusal, after the line naming the problem.
constexpr std::string_view kUsage =
    "usage: vexlo_agent -g --file=PATH --font_size=SIZE [--postscript=NAME] [--family=NAME] "
    "[--style=NAME]\n";

// The catalogue writes the size as the shortest decimal that reads back as the same float, and
// not-a-number and infinity as NaN and inf.
std::optional<float> ParseFontSize(std::string_view text) {
  float value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = base::from_chars(text.data(), end, value);
  // The whole text must be the number: "12.5" gives 12.5, while "12.5pt" stops early and is
  // refused, as is an empty text.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Exit code 2 sets bad arguments apart from a preview that failed, which exits with 1.
PreviewReply Refusal(std::string_view problem) {
  PreviewReply reply;
  reply.err = "vexlo_agent: ";
  reply.err += problem;
  reply.err += '\n';
  reply.err += kUsage;
  reply.exit_code = 2;
  return reply;
}

// Each option at most once, in any order; --file and --font_size are required.
base::Result<PreviewRequest, std::string> ParseArguments(const std::vector<std::string_view>& args) {
  // The mode flag must come first; options follow from index 1 in any order.
  if (args.empty() || args.front() != "-g") {
    return base::unexpected(std::string("the preview mode starts with -g"));
  }
  PreviewRequest request;
  struct Option {
    std::string_view prefix;
    bool seen = false;
  };
  Option file{"--file="}, size{"--font_size="}, postscript{"--postscript="}, family{"--family="},
      style{"--style="};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    Option* option = nullptr;
    // None of the prefixes begins another, so at most one candidate matches an argument.
    for (Option* candidate : {&file, &size, &postscript, &family, &style}) {
      if (arg.starts_with(candidate->prefix)) option = candidate;
    }
    if (option == nullptr) return base::unexpected("unknown argument " + std::string(arg));
    // A repeat is refused even when its value equals the first one.
    if (option->seen) return base::unexpected("repeated argument " + std::string(option->prefix));
    option->seen = true;
    // An empty value is accepted for every option except --font_size=, where it fails to parse.
    const std::string_view value = arg.substr(option->prefix.size());
    if (option == &size) {
      const std::optional<float> parsed = ParseFontSize(value);
      if (!parsed) return base::unexpected("font size is not a number: " + std::string(value));
      request.font_size = *parsed;
    } else {
      std::string& into = option == &file         ? request.path
                          : option == &postscript ? request.postscript
                          : option == &family     ? request.family
                                                  : request.style;
      into.assign(value);
    }
  }
  // Required options are checked only after every argument has been read, so an unknown or
  // repeated argument is reported first.
  if (!file.seen) return base::unexpected(std::string("--file= is required"));
  if (!size.seen) return base::unexpected(std::string("--font_size= is required"));
  return request;
}

}  // namespace

PreviewReply AnswerPreviewRequest(const std::vector<std::string_view>& args, long face_hint,
                                    bindings::UnpackedFonts* unpacked) {
  auto parsed = ParseArguments(args);
  if (!parsed) return Refusal(parsed.error());
  const PreviewRequest& request = *parsed;
  bindings::PreviewResult result = bindings::MakeSVG(request.path, request.font_size, request.postscript,
                                                     request.family, request.style, std::string(),
                                                     {bindings::FileAccess::Map, face_hint, unpacked});
  PreviewReply reply;
  if (result) {
    reply.out = std::move(*result);
  } else {
    // The failure text comes from previewFailureMessage and goes to the error stream of the reply.
    reply.err = bindings::previewFailureMessage(result.error());
    reply.exit_code = 1;
  }
  return reply;
}

}  // namespace bindings
