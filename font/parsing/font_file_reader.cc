#include "parsing/font_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>

#include "base/file_descriptor.h"
#include "parsing/coretext_reader.h"
#include "parsing/freetype_reader.h"

namespace bindings {
namespace {

// Up to `count` bytes at `offset`; fewer only at the end of the file or on an error.
std::size_t ReadAt(int fd, unsigned char* into, std::size_t count, off_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, into + done, count - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// FreeType asks for one small frame at a time (about eighty per file on the system's fonts),
// mostly close together. Reading this much ahead answers four in five of them from memory; a
// larger window reads more than is used and costs more than the system calls it saves.
constexpr std::size_t kWindowBytes = 8 << 10;

constexpr std::size_t kKeptWholeBytes = 1 << 20;

bool IsCompressedFont(const std::array<unsigned char, 4>& signature) {
  return std::memcmp(signature.data(), "wOFF", 4) == 0 || std::memcmp(signature.data(), "wOF2", 4) == 0;
}

}  // namespace

// The open file a stream reads from, and the reader's window onto it.
struct FontFileReader::Source {
  int fd;
  std::vector<unsigned char>& window;
  unsigned long window_start = 0;
  std::size_t window_length = 0;
};

unsigned long FontFileReader::ReadStream(FT_Stream stream, unsigned long offset, unsigned char* into,
                                         unsigned long count) {
  // A count of 0 asks only whether the offset can be sought to.
  if (count == 0) return offset <= stream->size ? 0 : 1;
  auto& source = *static_cast<Source*>(stream->descriptor.pointer);
  if (count >= kWindowBytes) return ReadAt(source.fd, into, count, static_cast<off_t>(offset));
  const bool inside = offset >= source.window_start &&
                      offset + count <= source.window_start + source.window_length;
  if (!inside) {
    // FreeType calls this from C: no exception may leave it. Memory that cannot be had is a read
    // that gives nothing.
    try {
      if (source.window.size() < kWindowBytes) source.window.resize(kWindowBytes);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    source.window_start = offset;
    source.window_length = ReadAt(source.fd, source.window.data(), kWindowBytes, static_cast<off_t>(offset));
  }
  const unsigned long skip = offset - source.window_start;
  const unsigned long available = skip < source.window_length ? source.window_length - skip : 0;
  const unsigned long copied = std::min(count, available);
  std::memcpy(into, source.window.data() + skip, copied);
  return copied;
}

FontFileReader::FileFonts FontFileReader::Read(const std::string& path) {
  FileFonts result;
  // O_NONBLOCK: a FIFO standing where a font was listed would otherwise wait for a writer.
  const base::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() >= 0) {
    struct stat status {};
    if (::fstat(file.get(), &status) == 0) result.status = status;
  }
  if (!library_) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) library_.reset(library);
  }
  if (library_ && result.status && S_ISREG(result.status->st_mode)) {
    FT_Library library = library_.get();
    Source source{file.get(), window_};
    FT_StreamRec stream{};
    stream.size = static_cast<unsigned long>(result.status->st_size);
    stream.descriptor.pointer = &source;
    stream.read = &ReadStream;
    // FreeType neither frees nor closes a stream handed over with FT_OPEN_STREAM; it lives here
    // until every face is done.
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    // FreeType (2.12) loses the stream it makes for a WOFF or WOFF2 file's unpacked tables when
    // opening such a file through a caller's stream fails. A compressed file is unpacked whole in
    // memory anyway, so reading it whole first costs nothing, and opening from memory leaks
    // nothing.
    std::array<unsigned char, 4> signature{};
    if (ReadAt(file.get(), signature.data(), signature.size(), 0) == signature.size() &&
        IsCompressedFont(signature)) {
      whole_.resize(static_cast<std::size_t>(result.status->st_size));
      whole_.resize(ReadAt(file.get(), whole_.data(), whole_.size(), 0));
      args.flags = FT_OPEN_MEMORY;
      args.stream = nullptr;
      args.memory_base = whole_.data();
      args.memory_size = static_cast<FT_Long>(whole_.size());
    }
    result.fonts = ParseFontsFromFirstFaceFT(path, library, [&](FT_Long index, FT_Face* face) {
      return FT_Open_Face(library, &args, index, face);
    });
  }
  // Only the memory of a typical compressed font is kept for the next one.
  if (whole_.capacity() > kKeptWholeBytes) std::vector<unsigned char>().swap(whole_);
  if (result.fonts.empty()) {
    result.fonts = ParseFontsFromPathOS(path);
    // As in ParseFontsFromPathsFT: a file FreeType failed on may have left state behind in the
    // library, so the next file starts with a fresh one.
    library_.reset();
  }
  return result;
}

}  // namespace bindings
