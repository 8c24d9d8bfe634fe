// A fresh folder standing in as HOME for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace font_lib::testing {

class TempHome {
 public:
  TempHome() : folder_("vexlo_font_test"), root_(folder_.path().string()), home_("HOME", root_) {}

  [[nodiscard]] const std::string& path() const noexcept { return root_; }
  [[nodiscard]] std::string cache_folder() const {
    return root_ + "/Library/Application Support/Vexlo";
  }

 private:
  TempFolder folder_;
  std::string root_;
  ScopedEnv home_;  // put back before the folder goes
};

}  // namespace font_lib::testing
