// A file whose contents each fuzz input replaces, for code that only reads fonts by path. It lives
// in memory (memfd), so no input touches the disk; a symlink with a font file name points at it
// because the preview code refuses paths without a font extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

class ScratchFile {
 public:
  // `name` is the symlink's file name, e.g. "font.ttf". Aborts when the file cannot be made.
  explicit ScratchFile(std::string_view name);
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile();

  [[nodiscard]] const std::string& path() const { return link_; }

  // Replaces the whole contents; aborts when that fails.
  void write(const std::uint8_t* data, std::size_t size);

 private:
  int fd_ = -1;
  std::string folder_;
  std::string link_;
};

}  // namespace fuzz
