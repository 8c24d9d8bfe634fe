// Font metadata of arbitrary bytes, the way the font agent's metadata mode reads a font file:
// a JSON request naming the file in, the agent's JSON answer out. The catalogue must be able to
// read every answer the agent gives.
#include <cstddef>
#include <cstdint>
#include <string>

#include "agent_modes/agent_metadata.h"
#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_writer.h"
#include "fuzz_check.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFile file("font.ttf");
  static const std::string request = font_lib::write_text_list_json({file.path()});
  file.write(data, size);

  const agent_protocol::AgentReply reply = font_lib::answer_metadata_request(request, 1);
  fuzz::check(reply.exit_code == 0, "the agent accepts a request of one path");
  fuzz::check(font_lib::read_font_map_json(reply.out).has_value(),
              "the catalogue reads the agent's answer");
  return 0;
}
