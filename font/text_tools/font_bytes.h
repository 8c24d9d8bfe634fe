// The bytes of a font file for one preview.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/file_stamp.h"
#include "base/result.h"
#include "text_tools/preview_failure.h"

namespace bindings {

// How the file's bytes are had. A mapping is cheaper (a CJK collection is 20 MB, of which a
// preview touches a few hundred kilobytes), but a file truncated under it raises SIGBUS on the next
// touch: only the agent, whose crash is contained, may map; the app's own process reads.
enum class FileAccess : std::uint8_t { Read, Map };

// The whole file, mapped read-only or copied. Files that cannot be mapped are read instead.
class FontFileBytes {
 public:
  FontFileBytes() = default;
  FontFileBytes(FontFileBytes&& other) noexcept;
  FontFileBytes& operator=(FontFileBytes&&) = delete;
  FontFileBytes(const FontFileBytes&) = delete;
  FontFileBytes& operator=(const FontFileBytes&) = delete;
  ~FontFileBytes();

  // What stat told of the file when it was read: a file with the same identity has the same bytes.
  using Identity = base::FileStamp;

  [[nodiscard]] const unsigned char* data() const { return data_; }
  [[nodiscard]] const Identity& identity() const { return identity_; }
  [[nodiscard]] std::size_t size() const { return size_; }

  // CouldNotLoadFile when the file cannot be opened; CouldNotReadFile when it is no regular file
  // (a folder, a pipe, which would block) or reading it fails.
  [[nodiscard]] static base::Result<FontFileBytes, PreviewFailure> read(const std::string& path,
                                                                        FileAccess access);

 private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  std::unique_ptr<unsigned char[]> copy_;
  Identity identity_;
};

}  // namespace bindings
