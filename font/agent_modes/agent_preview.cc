/*
 * Turns one preview request's arguments into an agent reply. The arguments are parsed by
 * agent_protocol, the named face is drawn as SVG through MakeSVG with mapped file access, and the
 * outcome becomes out, err and an exit code.
 */
#include "agent_modes/agent_preview.h"

#include <string>

#include "text_tools/preview.h"

namespace bindings {
namespace {

constexpr std::string_view kUsage =
    "usage: vexlo_agent -g --file=PATH --font_size=SIZE [--postscript=NAME] [--family=NAME] "
    "[--style=NAME]\n";

// A malformed request gets the prefixed problem and then the usage line, with exit code 2, which
// keeps it apart from the 1 that a preview which could not be drawn gives.
agent_protocol::AgentReply refusal(std::string_view problem) {
  agent_protocol::AgentReply reply;
  reply.err = agent_protocol::kReportPrefix;
  reply.err += problem;
  reply.err += '\n';
  reply.err += kUsage;
  reply.exit_code = 2;
  return reply;
}

}  // namespace

agent_protocol::AgentReply answer_preview_request(const std::vector<std::string_view>& args,
                                                  long face_hint,
                                                  bindings::UnpackedFonts* unpacked) {
  auto parsed = agent_protocol::parse_preview_arguments(args);
  if (!parsed) return refusal(parsed.error());
  const agent_protocol::PreviewRequest& request = *parsed;
  // An absent name is the empty one.
  bindings::PreviewResult result =
      bindings::MakeSVG(request.path, request.font_size, request.postscript.value_or(""),
                        request.family.value_or(""), request.style.value_or(""), std::string(),
                        {bindings::FileAccess::Map, face_hint, unpacked});
  agent_protocol::AgentReply reply;
  if (result) {
    reply.out = std::move(*result);
  } else {
    // The failure's own message is the whole of err here, without the report prefix that a refusal
    // carries.
    reply.err = bindings::previewFailureMessage(result.error());
    reply.exit_code = 1;
  }
  return reply;
}

}  // namespace bindings
