#include "agent_metadata.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/home_folder.h"
#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_writer.h"
#include "catalogue/font_collect.h"
#include "parsing/bindings.h"
#include "parsing/font_file_reader.h"

namespace font_lib {

namespace {

// What is_user_installed and status_change_time decide per face, decided once per file: the home
// folder is looked up once per request, and a file costs one realpath besides the status its
// reader took anyway. The rule is theirs and must stay so; the agent's tests compare the two.
class FileFacts {
 public:
  FileFacts() {
    home_ = base::home_folder();
    if (!home_) return;
    canonical_home_ = base::canonical_path(*home_);
    struct stat status {};
    if (::stat(home_->c_str(), &status) == 0) home_owner_ = status.st_uid;
  }

  [[nodiscard]] bool user_installed(const std::string& path, const std::optional<struct stat>& status) const {
    if (!home_) return false;
    if (canonical_home_) {
      const auto canonical_file = base::canonical_path(path);
      if (canonical_file && base::lies_within(*canonical_file, *canonical_home_)) return true;
    }
    return status && home_owner_ && status->st_uid == *home_owner_;
  }

 private:
  std::optional<std::string> home_;
  std::optional<std::string> canonical_home_;
  std::optional<uid_t> home_owner_;
};

std::vector<FontInfo> read_file(bindings::FontFileReader& reader, const FileFacts& facts,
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
  const bool user_installed = facts.user_installed(path, status);
  infos.reserve(parsed.size());
  for (const bindings::Font& source : parsed) {
    Font font;
    if (!get_font_from_bindings_font(source, font)) continue;
    infos.push_back(to_font_info(std::move(font), modified_at, user_installed));
  }
  return infos;
}

}  // namespace

FontMap collect_font_map(const std::vector<std::string>& paths, unsigned workers) {
  const FileFacts facts;
  // One slot per path: the workers never share a container, and files of very different sizes
  // even out because each worker takes the next index as soon as it is free.
  std::vector<std::vector<FontInfo>> slots(paths.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    bindings::FontFileReader reader;
    for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < paths.size();
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      slots[i] = read_file(reader, facts, paths[i]);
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
