#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#include "base/file_descriptor.h"

namespace base {
namespace {

// Like mkstemp, but open() applies 0666 and the umask as a plain create would, where mkstemp
// would leave the file at 0600.
int create_unique(const std::string& prefix, std::string& name) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // The names need only differ between concurrent writers (O_EXCL settles the rest), and
  // std::random_device may throw where no entropy source is at hand.
  const auto clock = static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  std::seed_seq seed{static_cast<std::uint32_t>(clock), static_cast<std::uint32_t>(clock >> 32U),
                     static_cast<std::uint32_t>(::getpid())};
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix;
    for (int i = 0; i < 6; ++i) name += kAlphabet[pick(random)];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::optional<std::string> canonical_path(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

bool lies_within(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  if (path.size() == folder.size() || folder.ends_with('/')) return true;
  return path[folder.size()] == '/';
}

namespace {

// The open file at `path` and its size, when it is a regular file of at most `max_bytes`.
// Whatever is not a regular file is refused before it is opened: a FIFO would wait for a writer
// forever, a device such as /dev/zero would never end, and opening some devices has effects of
// its own. O_NONBLOCK and O_NOCTTY cover a swap between the check and the open; the check is
// repeated on what was opened.
std::optional<std::pair<FileDescriptor, std::size_t>> open_regular_file(const std::string& path,
                                                                        std::size_t max_bytes) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return std::nullopt;
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const auto size = status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0;
  if (size > max_bytes) return std::nullopt;
  return std::pair{std::move(file), size};
}

}  // namespace

std::optional<std::string> read_regular_file(const std::string& path, std::size_t max_bytes) {
  auto opened = open_regular_file(path, max_bytes);
  if (!opened) return std::nullopt;
  auto& [file, size] = *opened;
  std::string contents;
  contents.reserve(size);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (count == 0) break;
    // The file may grow between the stat and the read.
    if (static_cast<std::size_t>(count) > max_bytes - contents.size()) return std::nullopt;
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  return contents;
}

std::optional<FileBytes> read_regular_file_bytes(const std::string& path, std::size_t max_bytes,
                                                 std::size_t spare) {
  auto opened = open_regular_file(path, max_bytes);
  if (!opened) return std::nullopt;
  auto& [file, size] = *opened;
  FileBytes bytes;
  // One byte more than the file's size, so that the end of the file is seen without a move.
  bytes.capacity = size + 1 + spare;
  bytes.data = LargeBuffer(bytes.capacity);
  for (;;) {
    if (bytes.capacity - bytes.size == spare) {
      // The file grew between the stat and the read.
      const std::size_t capacity = bytes.capacity + std::max<std::size_t>(bytes.capacity, 1 << 16);
      LargeBuffer larger(capacity);
      std::memcpy(larger.get(), bytes.data.get(), bytes.size);
      bytes.data = std::move(larger);
      bytes.capacity = capacity;
    }
    const ssize_t count =
        ::read(file.get(), bytes.data.get() + bytes.size, bytes.capacity - spare - bytes.size);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (count == 0) break;
    if (static_cast<std::size_t>(count) > max_bytes - bytes.size) return std::nullopt;
    bytes.size += static_cast<std::size_t>(count);
  }
  return bytes;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool replace_file(const std::string& path, std::string_view contents) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary;
  FileDescriptor file(create_unique(folder + "." + name + ".", temporary));
  if (file.get() < 0) return false;
  const bool written = write_all(file.get(), contents) && ::fsync(file.get()) == 0;
  if (file.close() && written && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace base
