// The font agent's preview mode, kept out of the agent's main so that it can be tested:
//
//   vexlo_agent -g --file=PATH --font_size=SIZE [--postscript=NAME] [--family=NAME] [--style=NAME]
//
// On success the SVG document goes to standard output and nothing to standard error; otherwise
// the failure's message goes to standard error, which the catalogue takes as the failure text.
#pragma once

#include <string_view>
#include <vector>

#include "agent_protocol/agent_protocol.h"

namespace bindings {

class UnpackedFonts;

// `args` are the arguments after the program name, "-g" first. `face_hint` is the resident
// mode's hint (see TextTools::selectFace); the one-shot mode has none.
// `unpacked`, when given, keeps decompressed WOFF and WOFF2 files across requests.
[[nodiscard]] agent_protocol::AgentReply answer_preview_request(
    const std::vector<std::string_view>& args, long face_hint = -1,
    UnpackedFonts* unpacked = nullptr);

}  // namespace bindings
