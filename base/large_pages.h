// Memory that is filled end to end as soon as it is taken, such as a file read whole. Where the
// system backs memory with large pages on request (Linux's transparent huge pages), it is asked
// to: filling a 4 KiB page at a time costs a page fault per page, and a fault is dear where the
// system itself runs virtualised (about 10 µs on our build machines, against a few nanoseconds
// for the bytes). Elsewhere this is ordinary memory.
#pragma once

#include <cstddef>
#include <memory>

namespace base {

// Asks for large pages in the part of [data, data + size) that whole large pages cover; the
// rest, and memory the system does not back so, is left as it is. A hint: nothing changes for
// the memory's owner, who still frees it as before.
void advise_large_pages(void* data, std::size_t size);

// How a LargeBuffer's bytes were taken, and so how they go back.
struct LargeBufferRelease {
  std::size_t mapped = 0;  // bytes mapped for the buffer alone; 0 when they came from new[]
  void operator()(char* data) const;
};

// A buffer of `size` uninitialised bytes, aligned to a large page where that helps; throws
// std::bad_alloc when there is no memory.
class LargeBuffer {
 public:
  LargeBuffer() = default;
  explicit LargeBuffer(std::size_t size);

  [[nodiscard]] char* get() const { return data_.get(); }
  [[nodiscard]] std::size_t size() const { return size_; }

 private:
  std::unique_ptr<char[], LargeBufferRelease> data_;
  std::size_t size_ = 0;
};

}  // namespace base
