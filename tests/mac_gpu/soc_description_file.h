// Writes a SoC description into a fresh temporary folder and points VEXLO_SOC_DESCRIPTION at it
// for the life of the object (the stand-ins read the variable at every lookup).
#pragma once

#include <MacSystemStandIn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace mac_gpu {

// The machine these tests describe: frequency table [0, 400, 800] MHz and a "GPUPH" channel that
// spends 50 % OFF, 30 % IDLE, 10 % P1 and 10 % P2, which measures usage 0.15 at 600 MHz.
inline constexpr std::string_view kSampleDescription = R"({
  "registry": [
    { "class": "AppleARMIODevice", "name": "pmgr",
      "properties": { "voltage-states9": { "hex": "0000000000000000 0084d71700000000 0008af2f00000000" } } }
  ],
  "channels": [
    { "group": "GPU Stats", "subgroup": "GPU Performance States", "channel": "GPUPH", "unit": " 24Mticks ",
      "states": [ { "name": "OFF", "weight": 50 }, { "name": "IDLE", "weight": 30 },
                  { "name": "P1", "weight": 10 }, { "name": "P2", "weight": 10 } ] }
  ]
})";

// For tests of the machine without a description, whatever the caller's environment says.
inline void forget_soc_description() { ::unsetenv(mac_system_standin::kSocDescriptionVariable); }

class SocDescriptionFile {
 public:
  explicit SocDescriptionFile(std::string_view contents) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vexlo_mac_gpu.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    path_ = (folder_ / "soc.json").string();
    std::ofstream(path_) << contents;
    ::setenv(mac_system_standin::kSocDescriptionVariable, path_.c_str(), 1);
  }
  SocDescriptionFile(const SocDescriptionFile&) = delete;
  SocDescriptionFile& operator=(const SocDescriptionFile&) = delete;
  ~SocDescriptionFile() {
    ::unsetenv(mac_system_standin::kSocDescriptionVariable);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
};

// A description with one "GPU Stats" / "GPU Performance States" / "GPUPH" channel with the
// sample's frequency table and the given states (a JSON array text).
inline std::string description_with_states(std::string_view states) {
  return R"({ "registry": [ { "class": "AppleARMIODevice", "name": "pmgr",
      "properties": { "voltage-states9": { "hex": "0000000000000000 0084d71700000000 0008af2f00000000" } } } ],
    "channels": [ { "group": "GPU Stats", "subgroup": "GPU Performance States", "channel": "GPUPH",
      "states": )" +
         std::string(states) + " } ] }";
}

// The sample description, with the IOReport function `function` returning NULL.
inline std::string with_null_result(std::string_view function) {
  std::string text(kSampleDescription);
  text.insert(text.rfind('}'), R"(, "null_results": [ ")" + std::string(function) + "\" ]\n");
  return text;
}

}  // namespace mac_gpu
