// The font agent: does the catalogue's font-file work in a child process, so that a file that
// crashes the parser takes down the agent and never the app. Its command line and modes are
// agent_protocol/agent_protocol.h's; each mode lives in agent_modes/.
//
// Every mode ends when the app does (agent_client/agent_lifeline.h).
#include <unistd.h>

#include <string_view>
#include <vector>

#include "agent_client/agent_lifeline.h"
#include "agent_modes/agent_modes.h"
#include "agent_protocol/agent_protocol.h"
#include "base/files.h"

namespace {

constexpr std::string_view kUsage =
    "usage: vexlo_agent -m --files_stdin\n"
    "       vexlo_agent -g --file=PATH --font_size=SIZE [--postscript=NAME] [--family=NAME] "
    "[--style=NAME]\n"
    "  -m --files_stdin  read a JSON array of font file paths from standard input and write\n"
    "                    the faces of each file as a JSON object to standard output\n"
    "  -g                write the SVG preview of the face of PATH that has the PostScript name,\n"
    "                    or the family and style, to standard output; a failure's message goes\n"
    "                    to standard error\n"
    "  --serve           answer preview requests read from descriptor 3 until it ends\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace agent_protocol;
  // No agent outlives the app, whichever mode it runs in and whatever it is stuck on.
  font_lib::end_with_lifeline();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.size() == 2 && args[0] == kMetadataMode && args[1] == kFilesOnStdin)
    return font_lib::run_metadata_mode();
  if (!args.empty() && args[0] == kPreviewMode) return font_lib::run_preview_mode(args);
  if (args.size() == 1 && args[0] == kServeMode) return font_lib::run_serve_mode();
  // Where standard error is gone there is nobody left to tell.
  static_cast<void>(base::write_all(STDERR_FILENO, kUsage));
  return 2;
}
