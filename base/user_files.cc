/*
 * Decides whether a file is the user's by comparing resolved paths against the home folder and,
 * failing that, the file's owner against the home folder's owner; the constructor gathers these
 * home facts once and the queries only read them.
 */
#include "base/user_files.h"

#include "base/files.h"
#include "base/home_folder.h"

namespace base {

UserFiles::UserFiles() : home_(home_folder()) {
  if (!home_) return;
  canonical_home_ = canonical_path(*home_);
  if (const auto status = status_of(*home_)) home_owner_ = status->st_uid;
}

bool UserFiles::is_users(const std::string& path, const std::optional<struct stat>& status) const {
  if (!home_) return false;
  // Without a resolved home the path test is skipped and only ownership decides.
  if (canonical_home_) {
    const auto canonical_file = canonical_path(path);
    if (canonical_file && lies_within(*canonical_file, *canonical_home_)) return true;
  }
  return status && has_home_owner(*status);
}

bool UserFiles::has_home_owner(const struct stat& status) const {
  return home_owner_ && status.st_uid == *home_owner_;
}

std::optional<struct stat> status_of(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

}  // namespace base
