// A fresh folder standing in as HOME for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace font_lib::testing {

class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexlo_font_test.XXXXXX").string();
    root_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    if (const char* home = std::getenv("HOME")) saved_home_ = home;
    ::setenv("HOME", root_.c_str(), 1);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  ~TempHome() {
    if (saved_home_) {
      ::setenv("HOME", saved_home_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them writable again so removal works.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    std::filesystem::remove_all(root_, ignored);
  }

  [[nodiscard]] const std::string& path() const noexcept { return root_; }
  [[nodiscard]] std::string cache_folder() const {
    return root_ + "/Library/Application Support/Vexlo";
  }

 private:
  std::string root_;
  std::optional<std::string> saved_home_;
};

}  // namespace font_lib::testing
