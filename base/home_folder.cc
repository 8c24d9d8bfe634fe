/*
 * Finds the home folder: HOME when set and not empty, else the real user's entry read with
 * getpwuid_r. The support folder is that path with a fixed suffix appended.
 */
#include "base/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace base {
namespace {

std::optional<std::string> home_from_user_database() {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // A size of 0 or -1 from sysconf means no suggestion, so 1024 bytes are tried first.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  // The entry may not fit the suggested size; grow until it does or the size gets absurd.
  for (;;) {
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // From 1024 the buffer doubles ten times to 1 MiB; a further ERANGE then falls through as an
    // error and yields nothing.
    if (error == ERANGE && buffer.size() < (1U << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A null `found` with no error means the user has no entry.
    if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
      return std::nullopt;
    }
    return std::string(found->pw_dir);
  }
}

}  // namespace

std::optional<std::string> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return std::string(home);
  }
  return home_from_user_database();
}

std::optional<std::string> app_support_folder() {
  auto home = home_folder();
  if (!home) return std::nullopt;
  return *home + "/Library/Application Support/Vexlo";
}

}  // namespace base
