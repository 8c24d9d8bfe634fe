#include "file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <random>
#include <string_view>

namespace font_lib {

namespace {

// Closes on scope exit unless released; a close error on a read-only descriptor is harmless.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const noexcept { return fd_; }
  // Closes now and reports whether the close (and with it any delayed write error) succeeded.
  [[nodiscard]] bool close() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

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

constexpr std::string_view TEMPORARY_ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t TEMPORARY_SUFFIX_LENGTH = 6;

struct Folder {
  DIR* dir;
  explicit Folder(DIR* opened) noexcept : dir(opened) {}
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    if (dir != nullptr) ::closedir(dir);
  }
};

// Like mkstemp, but open() applies 0666 and the umask as a plain create would, where mkstemp
// would leave the file at 0600.
int create_unique(const std::string& prefix, std::string& name) {
  constexpr std::string_view alphabet = TEMPORARY_ALPHABET;
  // The names need only differ between concurrent writers (O_EXCL settles the rest), and
  // std::random_device may throw where no entropy source is at hand.
  const auto clock = static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  std::seed_seq seed{static_cast<std::uint32_t>(clock), static_cast<std::uint32_t>(clock >> 32U),
                     static_cast<std::uint32_t>(::getpid())};
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix;
    for (std::size_t i = 0; i < TEMPORARY_SUFFIX_LENGTH; ++i) name += alphabet[pick(random)];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::optional<std::string> read_whole_file(const std::string& path) {
  // Only a regular file can hold the catalogue. Whatever else stands at the path is refused
  // before it is opened: a FIFO would wait for a writer forever, a device such as /dev/zero would
  // never end, and opening some devices has effects of its own. O_NONBLOCK and O_NOCTTY cover a
  // swap between the check and the open; the check is repeated on what was opened.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return std::nullopt;
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::string contents;
  contents.reserve(status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 0);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (count == 0) break;
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  return contents;
}

bool replace_file(const std::string& path, std::string_view contents) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary;
  FileDescriptor file(create_unique(folder + "." + base + ".", temporary));
  if (file.get() < 0) return false;
  const bool written = write_all(file.get(), contents) && ::fsync(file.get()) == 0;
  if (file.close() && written && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

std::size_t remove_stale_temporaries(const std::string& path, std::chrono::seconds min_age) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
  const Folder listing(::opendir(folder.c_str()));
  if (listing.dir == nullptr) return 0;
  const int folder_fd = ::dirfd(listing.dir);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto ours = [&](std::string_view name) {
    if (name.size() != prefix.size() + TEMPORARY_SUFFIX_LENGTH || !name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    return name.find_first_not_of(TEMPORARY_ALPHABET) == std::string_view::npos;
  };
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(listing.dir)) {
    if (!ours(entry->d_name)) continue;
    struct stat status {};
    // Not followed: a link by that name is nobody's temporary file.
    if (::fstatat(folder_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) continue;
#ifdef __APPLE__
    const std::time_t modified = status.st_mtimespec.tv_sec;
#else
    const std::time_t modified = status.st_mtim.tv_sec;
#endif
    if (now.tv_sec - modified < min_age.count()) continue;
    if (::unlinkat(folder_fd, entry->d_name, 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace font_lib
