#include "text_tools/font_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

#include "base/file_descriptor.h"

namespace bindings {
namespace {

bool readFully(int fd, unsigned char* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = ::pread(fd, into + done, size - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;  // an error, or the file shrank meanwhile
    done += static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

FontFileBytes::FontFileBytes(FontFileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)),
      copy_(std::move(other.copy_)),
      identity_(other.identity_) {}

FontFileBytes::~FontFileBytes() {
  if (mapped_) ::munmap(const_cast<unsigned char*>(data_), size_);
}

base::Result<FontFileBytes, PreviewFailure> FontFileBytes::read(const std::string& path,
                                                                FileAccess access) {
  // Non-blocking, so that a pipe given a font's name cannot stall the preview in open().
  const base::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return base::unexpected(PreviewFailure::CouldNotLoadFile);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
    return base::unexpected(PreviewFailure::CouldNotReadFile);
  }
  FontFileBytes bytes;
  bytes.size_ = static_cast<std::size_t>(status.st_size);
  bytes.identity_ = base::file_stamp(status);
  if (bytes.size_ == 0) return bytes;  // no face can be opened from it, which the caller reports
  void* mapping = access == FileAccess::Map
                      ? ::mmap(nullptr, bytes.size_, PROT_READ, MAP_PRIVATE, fd.get(), 0)
                      : MAP_FAILED;
  if (mapping != MAP_FAILED) {
    bytes.data_ = static_cast<const unsigned char*>(mapping);
    bytes.mapped_ = true;
    return bytes;
  }
  try {
    // Left uninitialised, as std::make_unique_for_overwrite (missing from the libc++ of the macOS 12
    // SDK) would leave it: the file's bytes overwrite it.
    bytes.copy_ = std::unique_ptr<unsigned char[]>(new unsigned char[bytes.size_]);
  } catch (const std::bad_alloc&) {
    return base::unexpected(PreviewFailure::CouldNotReadFile);
  }
  if (!readFully(fd.get(), bytes.copy_.get(), bytes.size_))
    return base::unexpected(PreviewFailure::CouldNotReadFile);
  bytes.data_ = bytes.copy_.get();
  return bytes;
}

}  // namespace bindings
