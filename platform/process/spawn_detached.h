// Starting a helper program that outlives the launcher: the launcher's opener on every platform,
// and the Linux stand-in for the workspace's openURL:.
//
// posix_spawnp looks the program up on PATH and inherits our environment and working folder.
// The child's standard streams go to the null device so that nothing it prints lands in our log,
// and the child is never waited for: the launcher exits right after starting it.
#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace platform {

// argv is `program` followed by `arguments`, word for word. An empty error code means started.
[[nodiscard]] std::error_code spawn_detached(const std::string& program,
                                             const std::vector<std::string>& arguments);

}  // namespace platform
