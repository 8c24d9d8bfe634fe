// The font agent's metadata mode, kept here rather than in the agent's main so it can be tested:
// a JSON array of font file paths in, one FontMap as JSON out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "agent_protocol/agent_protocol.h"
#include "font_info.h"

namespace font_lib {

// Faces of every path, parsed on `workers` threads, each with its own FreeType library and each
// file opened once. The same records as get_font_infos_for_font gives path by path. Every path is
// in the map, one in which no face could be read with an empty list, except a path whose reading
// ran out of memory: that one is left out and named in `out_of_memory`.
[[nodiscard]] FontMap collect_font_map(const std::vector<std::string>& paths, unsigned workers,
                                       std::vector<std::string>* out_of_memory = nullptr);

// Answers a whole request read from standard input, on `workers` threads; standard output is
// always one JSON object. Every path asked about is answered, with an empty list for a file
// without readable faces, so that the answer is a verdict on each; only a file that ran out of memory beside others is left out, for the app to
// ask about alone. A request that is not an array of strings gets "{}", a message and a non-zero
// exit code.
[[nodiscard]] agent_protocol::AgentReply answer_metadata_request(std::string_view request, unsigned workers);

}  // namespace font_lib
