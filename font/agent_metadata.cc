#include "agent_metadata.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "font_collect.h"
#include "font_json_reader.h"
#include "font_json_writer.h"

namespace font_lib {

FontMap collect_font_map(const std::vector<std::string>& paths, unsigned workers) {
  // One slot per path: the workers never share a container, and files of very different sizes
  // even out because each worker takes the next index as soon as it is free.
  std::vector<std::vector<FontInfo>> slots(paths.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < paths.size();
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      slots[i] = get_font_infos_for_font(paths[i]);
    }
  };
  const auto thread_count = std::min<std::size_t>(std::max(workers, 1U), paths.size());
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 1; t < thread_count; ++t) threads.emplace_back(work);
    work();
  }
  FontMap fonts;
  fonts.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!slots[i].empty()) fonts.insert_or_assign(paths[i], std::move(slots[i]));
  }
  return fonts;
}

AgentReply answer_metadata_request(std::string_view request) {
  const auto paths = read_text_list_json(request);
  if (!paths) {
    return {"{}", "vexlo_agent: standard input is not a JSON array of path strings\n", 1};
  }
  return {write_font_map_json(collect_font_map(*paths, std::thread::hardware_concurrency())), {},
          0};
}

}  // namespace font_lib
