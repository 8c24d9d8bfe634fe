#include "agent_modes/agent_metadata.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "base/user_files.h"
#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_writer.h"
#include "cache_file/font_limits.h"
#include "catalogue/font_collect.h"
#include "parsing/bindings.h"
#include "parsing/font_file_reader.h"

namespace font_lib {

namespace {

// What is_user_installed and status_change_time decide per face, decided once per file: the home
// folder is looked up once per request (one base::UserFiles), and a file costs one realpath
// besides the status its reader took anyway. The agent's tests compare the two.
std::vector<FontInfo> read_file(bindings::FontFileReader& reader, const base::UserFiles& user_files,
                                const std::string& path) {
  auto [parsed, status] = reader.Read(path);
  std::vector<FontInfo> infos;
  if (parsed.empty()) return infos;
  // Only a file that did not open through the reader but still had faces (from the system's own
  // reader) needs a status of its own.
  if (!status) {
    struct stat own {};
    if (::stat(path.c_str(), &own) == 0) status = own;
  }
  const std::int64_t modified_at = status ? file_time(*status).secs : 0;
  const bool user_installed = user_files.is_users(path, status);
  infos.reserve(parsed.size());
  for (const bindings::Font& source : parsed) {
    Font font;
    if (!get_font_from_bindings_font(source, font)) continue;
    infos.push_back(to_font_info(std::move(font), modified_at, user_installed));
  }
  return infos;
}

}  // namespace

FontMap collect_font_map(const std::vector<std::string>& paths, unsigned workers,
                         std::vector<std::string>* out_of_memory) {
  const base::UserFiles user_files;
  // One slot per path: the workers never share a container, and files of very different sizes
  // even out because each worker takes the next index as soon as it is free.
  std::vector<std::vector<FontInfo>> slots(paths.size());
  std::vector<char> exhausted(paths.size(), 0);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    std::optional<bindings::FontFileReader> reader;
    for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < paths.size();
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      try {
        if (!reader) reader.emplace();
        slots[i] = read_file(*reader, user_files, paths[i]);
      } catch (const std::bad_alloc&) {
        // The file took more memory than the agent may have (the address-space cap). What the
        // reader held is gone with the exception; the next file starts with a fresh one.
        slots[i].clear();
        exhausted[i] = 1;
        reader.reset();
      }
    }
  };
  const auto thread_count = std::min<std::size_t>(std::max(workers, 1U), paths.size());
  {
    // Joined however the block is left, as std::jthread would be; Apple's libc++ has no jthread.
    std::vector<std::thread> threads;
    struct JoinAll {
      std::vector<std::thread>& threads;
      ~JoinAll() {
        for (std::thread& thread : threads) thread.join();
      }
    } join_all{threads};
    for (std::size_t t = 1; t < thread_count; ++t) threads.emplace_back(work);
    work();
  }
  FontMap fonts;
  fonts.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (exhausted[i] != 0) {
      if (out_of_memory != nullptr) out_of_memory->push_back(paths[i]);
      continue;
    }
    fonts.insert_or_assign(paths[i], std::move(slots[i]));
  }
  return fonts;
}

agent_protocol::AgentReply answer_metadata_request(std::string_view request, unsigned workers) {
  using agent_protocol::kReportPrefix;
  const auto paths = read_text_list_json(request);
  if (!paths) {
    return {"{}",
            std::string(kReportPrefix) + "standard input is not a JSON array of path strings\n", 1};
  }
  std::vector<std::string> out_of_memory;
  FontMap fonts = collect_font_map(*paths, workers, &out_of_memory);
  agent_protocol::AgentReply reply;
  // A file over the catalogue's limits would only make the answer long: it is answered as one
  // without faces, and the reason goes with the answer for the app's log.
  for (auto& [path, faces] : fonts) {
    const FontLimit limit = exceeded_font_limit(path, faces);
    if (limit == FontLimit::none) continue;
    reply.err += std::string(kReportPrefix) + "font file left out of the catalogue, it has " +
                 font_limit_text(limit) + ": " + base::quoted(path) + "\n";
    faces.clear();
    faces.shrink_to_fit();
  }
  for (const auto& path : out_of_memory) {
    reply.err += std::string(kReportPrefix) + "out of memory reading " + base::quoted(path) + "\n";
    // Alone, the file had all the memory there is: that is a verdict on it. Beside others it may
    // have lacked only what they took, so it is left out and asked about alone.
    if (paths->size() == 1) fonts.insert_or_assign(path, std::vector<FontInfo>{});
  }
  reply.out = write_font_map_json(fonts);
  return reply;
}

}  // namespace font_lib
