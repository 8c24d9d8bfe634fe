#include "scratch_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "fuzz_check.h"

namespace fuzz {

ScratchFile::ScratchFile(std::string_view name) {
  fd_ = ::memfd_create("vexlo-fuzz", MFD_CLOEXEC);
  check(fd_ >= 0, "memfd_create works");
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  pattern += "/vexlo-fuzz.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  check(::mkdtemp(buffer.data()) != nullptr, "mkdtemp works");
  folder_ = buffer.data();
  link_ = folder_ + "/" + std::string(name);
  // /proc/self resolves in whichever process opens the link, and only this one does.
  const std::string target = "/proc/self/fd/" + std::to_string(fd_);
  check(::symlink(target.c_str(), link_.c_str()) == 0, "symlink works");
}

ScratchFile::~ScratchFile() {
  ::unlink(link_.c_str());
  ::rmdir(folder_.c_str());
  ::close(fd_);
}

void ScratchFile::write(const std::uint8_t* data, std::size_t size) {
  check(::ftruncate(fd_, 0) == 0, "ftruncate works");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    check(count > 0, "pwrite works");
    done += static_cast<std::size_t>(count);
  }
}

}  // namespace fuzz
