/*
 * Compares the owner ID of a file with that of the user's home folder, both read with stat; a
 * missing home folder or a failed stat gives false.
 */
#include "fonts_mac.h"

#include <sys/stat.h>

#include "home_folder.h"

namespace font_lib::fonts_mac {

bool is_file_owned_by_user(const std::string& path) {
  const auto home = home_folder();
  if (!home) return false;
  struct stat file_status {};
  if (::stat(path.c_str(), &file_status) != 0) return false;
  struct stat home_status {};
  if (::stat(home->c_str(), &home_status) != 0) return false;
  return file_status.st_uid == home_status.st_uid;
}

}  // namespace font_lib::fonts_mac
