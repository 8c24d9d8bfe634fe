// A fresh folder under the system's temporary folder, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string_view>

namespace font_lib::testing {

class TempFolder {
 public:
  // The folder's name is `prefix` and a random suffix. Throws when no folder can be made.
  explicit TempFolder(std::string_view prefix);
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  // Canonical, so that it compares equal to the paths that fontconfig and the agent report.
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace font_lib::testing
