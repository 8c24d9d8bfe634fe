#include "base/large_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace base {

namespace {

#if defined(__linux__)
// The size of an x86-64 or arm64 transparent huge page with 4 KiB base pages. Where the kernel
// uses other sizes the advice merely covers less.
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20U;
#endif

}  // namespace

void advise_large_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#if defined(__linux__)
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kLargePage - 1);
  // A hint only: a kernel built without huge pages refuses it, and nothing is lost.
  if (first < last) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

LargeBuffer::LargeBuffer(std::size_t size) : size_(size) {
#if defined(__linux__)
  // Only a buffer of a large page or more gains from one. It starts on one, so that every one it
  // spans is used, and ends on one: the last is filled as well, and would otherwise be taken in
  // small pages. The mapping is taken a page larger and trimmed to those boundaries.
  if (size >= kLargePage && size <= SIZE_MAX - 2 * kLargePage) {
    const std::size_t whole = (size + kLargePage - 1) & ~(kLargePage - 1);
    const std::size_t mapped = whole + kLargePage;
    void* const area =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    const auto begin = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = begin + mapped;
    const std::uintptr_t used_end = aligned + whole;
    if (aligned > begin) ::munmap(area, aligned - begin);
    if (end > used_end) ::munmap(reinterpret_cast<void*>(used_end), end - used_end);
    auto* const data = reinterpret_cast<char*>(aligned);
    advise_large_pages(data, used_end - aligned);
    data_ =
        std::unique_ptr<char[], LargeBufferRelease>(data, LargeBufferRelease{used_end - aligned});
    return;
  }
#endif
  data_ = std::unique_ptr<char[], LargeBufferRelease>(new char[size], LargeBufferRelease{});
}

void LargeBufferRelease::operator()(char* data) const {
  if (mapped == 0) {
    delete[] data;
  } else {
    ::munmap(data, mapped);
  }
}

}  // namespace base
