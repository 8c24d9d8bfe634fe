// The font agent's modes, each run as the whole life of one agent process; the agent's main only
// picks one by its command line (agent_protocol.h). Each returns the process's exit status.
#pragma once

#include <string_view>
#include <vector>

namespace font_lib {

// -m --files_stdin: the request from standard input, the answer to standard output.
[[nodiscard]] int run_metadata_mode();

// -g and its options (`args`, "-g" first): one preview to standard output.
[[nodiscard]] int run_preview_mode(const std::vector<std::string_view>& args);

// --serve: previews for as long as the app keeps the request descriptor open.
[[nodiscard]] int run_serve_mode();

}  // namespace font_lib
