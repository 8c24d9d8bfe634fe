// How long one run of the font agent may take before it is killed: a metadata run then counts
// as an empty answer, a preview as a failure. A file that hangs the parser thus costs one
// whole-list run, one batch run and one single-path run, after which it is stamped and left alone
// until it changes: with the defaults below about a minute for a library of up to two thousand
// files. A healthy agent needs well under a millisecond per file on a two-core machine.
#pragma once

#include <chrono>
#include <cstddef>

namespace font_lib {

struct AgentTimeLimits {
  // A list longer than one batch: a base plus a share per path, so a large font library is not
  // cut short, up to a ceiling. A whole list that does time out only costs the wait: the batches
  // that follow still collect every file.
  std::chrono::milliseconds whole_list_base{30'000};
  std::chrono::milliseconds whole_list_per_path{5};
  std::chrono::milliseconds whole_list_max{300'000};
  // At most one batch of paths.
  std::chrono::milliseconds batch{15'000};
  // One path.
  std::chrono::milliseconds single_path{5'000};
  // One preview. The caller (the app's JavaScript thread) waits for it, and a healthy agent
  // renders even a face of a large CJK collection in well under a second.
  std::chrono::milliseconds preview{5'000};
};

// The limit for a metadata run asked about `path_count` paths.
[[nodiscard]] std::chrono::milliseconds agent_time_limit(std::size_t path_count);

// The limits in force: the defaults above, unless a test lowered them (test_seams/agent_seams.h).
[[nodiscard]] AgentTimeLimits agent_time_limits();

}  // namespace font_lib
