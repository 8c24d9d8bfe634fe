#include "agent_client/agent_time_limits.h"

#include <algorithm>
#include <mutex>

#include "agent_client/agent_batch.h"
#include "test_seams/agent_seams.h"

namespace font_lib {

namespace {

struct Settings {
  std::mutex mutex;
  AgentTimeLimits limits;
};

// Process-wide on purpose: every agent run of the process takes the same limits. The app never
// changes them; tests lower them through the seam (test_seams/agent_seams.h).
Settings& settings() {
  static Settings instance;
  return instance;
}

}  // namespace

AgentTimeLimits agent_time_limits() {
  auto& current = settings();
  const std::lock_guard lock(current.mutex);
  return current.limits;
}

void set_agent_time_limits(const AgentTimeLimits& limits) {
  auto& current = settings();
  const std::lock_guard lock(current.mutex);
  current.limits = limits;
}

std::chrono::milliseconds agent_time_limit(std::size_t path_count) {
  const AgentTimeLimits limits = agent_time_limits();
  if (path_count <= 1) return limits.single_path;
  if (path_count <= FONT_BATCH_SIZE) return limits.batch;
  const std::chrono::milliseconds scaled =
      limits.whole_list_base +
      limits.whole_list_per_path * static_cast<std::chrono::milliseconds::rep>(path_count);
  return std::min(scaled, std::max(limits.whole_list_max, limits.whole_list_base));
}

}  // namespace font_lib
