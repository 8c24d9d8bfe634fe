#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace base {
namespace {

namespace fs = std::filesystem;

// The buffer reader gives what the string reader gives, with the room asked for after it: also
// for a file that holds more than its size says (a /proc file, whose size is 0, stands for one
// that grew between the size query and the read), and nothing for what is no regular file or is
// over the limit.
TEST(ReadRegularFile, BufferHoldsTheContentsWithRoomAfterThem) {
  const fs::path folder = fs::temp_directory_path() / ("vexlo_files_test." + std::to_string(::getpid()));
  fs::create_directories(folder);
  const auto write = [&](const std::string& name, std::string_view text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  };
  const std::string fifo = (folder / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    std::size_t max_bytes;
    bool readable;
  } cases[] = {
      {write("empty", ""), kNoSizeLimit, true},
      {write("short", "{}"), kNoSizeLimit, true},
      {write("large", std::string(200'000, 'x') + "end"), kNoSizeLimit, true},
      // Over a large page: read into memory mapped for it.
      {write("larger", std::string(5'000'000, 'y') + "end"), kNoSizeLimit, true},
      {"/proc/self/maps", kNoSizeLimit, true},
      {write("limit", "12345"), 5, true},
      {write("over", "123456"), 5, false},
      {fifo, kNoSizeLimit, false},
      {folder.string(), kNoSizeLimit, false},
      {(folder / "missing").string(), kNoSizeLimit, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    for (const std::size_t spare : {std::size_t{0}, std::size_t{64}}) {
      const auto bytes = read_regular_file_bytes(c.path, c.max_bytes, spare);
      ASSERT_EQ(bytes.has_value(), c.readable);
      if (!bytes) continue;
      EXPECT_GE(bytes->capacity, bytes->size + spare);
      const std::string text(bytes->data.get(), bytes->size);
      // /proc/self/maps differs from one read to the next only past the heap's line.
      if (c.path.starts_with("/proc")) {
        EXPECT_GT(bytes->size, 0U);
        EXPECT_EQ(text.back(), '\n');
      } else {
        EXPECT_EQ(text, read_regular_file(c.path, c.max_bytes).value());
      }
    }
  }
  fs::remove_all(folder);
}

// Every byte of a buffer is there to be written, on both sides of the size from which it is
// mapped for large pages, and wherever the mapping happens to start.
TEST(LargeBuffer, EveryByteIsWritable) {
  constexpr std::size_t kLargePage = std::size_t{2} << 20U;
  for (const std::size_t size : {std::size_t{1}, kLargePage - 1, kLargePage, kLargePage + 1,
                                 2 * kLargePage + 4097, 5 * kLargePage - 1}) {
    SCOPED_TRACE(size);
    const LargeBuffer buffer(size);
    ASSERT_NE(buffer.get(), nullptr);
    EXPECT_EQ(buffer.size(), size);
    std::memset(buffer.get(), 0x5a, size);
    EXPECT_EQ(buffer.get()[size - 1], 0x5a);
  }
}

}  // namespace
}  // namespace base
