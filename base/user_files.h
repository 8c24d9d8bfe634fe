// Whether a file is the user's own, the rule behind the catalogue's "user-installed": the file
// lies within the home folder, both paths resolved (so a link from outside into the home counts,
// and one from the home out does not), or else it has the home folder's owner. The catalogue
// decides it per face and the font agent once per file; both ask this.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace base {

class UserFiles {
 public:
  // Looks up the home folder, its resolved path and its owner once, for every file asked about.
  UserFiles();

  // `status` is the file's own status (links followed), nothing when it could not be had.
  // Without a home folder no file is the user's.
  [[nodiscard]] bool is_users(const std::string& path,
                              const std::optional<struct stat>& status) const;

  // Whether `status` has the home folder's owner; false without a home folder or its status.
  [[nodiscard]] bool has_home_owner(const struct stat& status) const;

 private:
  std::optional<std::string> home_;
  std::optional<std::string> canonical_home_;
  std::optional<uid_t> home_owner_;
};

// The status of `path`, links followed; nothing when it cannot be had.
[[nodiscard]] std::optional<struct stat> status_of(const std::string& path);

}  // namespace base
