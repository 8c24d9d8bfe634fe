// The cache file is replaced through a temporary beside it (base::replace_file); a process that
// dies before the rename leaves that temporary behind.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace font_lib {

// Removes what base::replace_file leaves beside `path` when its process dies before the rename: the
// regular files of this user named "." + the base name of `path` + "." + six letters or digits,
// last modified at least `min_age` ago (a younger one may be another process's write in
// progress). `path` itself never matches. Gives how many files were removed.
std::size_t remove_stale_temporaries(const std::string& path, std::chrono::seconds min_age);

}  // namespace font_lib
