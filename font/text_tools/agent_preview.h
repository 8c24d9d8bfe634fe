// The font agent's preview mode, kept out of the agent's main so that it can be tested:
//
//   vexlo_agent -g --file=PATH --font_size=SIZE [--postscript=NAME] [--family=NAME] [--style=NAME]
//
// On success the SVG document goes to standard output and nothing to standard error; otherwise
// the failure's message goes to standard error, which the catalogue takes as the failure text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bindings {

class UnpackedFonts;

struct PreviewRequest {
  std::string path;
  float font_size = 0;
  std::string postscript;  // an absent name is the empty one
  std::string family;
  std::string style;
};

struct PreviewReply {
  std::string out;  // for standard output
  std::string err;  // for standard error
  int exit_code = 0;
};

// `args` are the arguments after the program name, "-g" first. `face_hint` is the resident
// mode's hint (see TextTools::selectFace); the one-shot mode has none.
// `unpacked`, when given, keeps decompressed WOFF and WOFF2 files across requests.
[[nodiscard]] PreviewReply AnswerPreviewRequest(const std::vector<std::string_view>& args, long face_hint = -1,
                                                  UnpackedFonts* unpacked = nullptr);

}  // namespace bindings
