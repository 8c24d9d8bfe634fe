/*
 * Makes a uniquely named folder with mkdtemp and deletes its whole tree on destruction, passing an
 * ignored error code to every filesystem call there instead of letting it throw.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace font_lib::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view prefix) {
  // mkdtemp replaces the six trailing X characters in place, so pattern then names the folder it
  // made.
  std::string pattern = (fs::temp_directory_path() / prefix).string() + ".XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = fs::canonical(pattern);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Tests may leave read-only folders behind; make them writable again so removal works.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // Links are skipped so that permissions change only inside the tree and never on a link's
    // target elsewhere.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

}  // namespace font_lib::testing
