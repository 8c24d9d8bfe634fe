#include "text_tools/ft_library.h"

#include <limits>

namespace TextTools {

FT_Library ft_library() {
  // A failed creation is remembered as null and not tried again.
  static const FT_Library library = [] {
    FT_Library created = nullptr;
    if (FT_Init_FreeType(&created) != 0) return FT_Library{nullptr};
    return created;
  }();
  return library;
}

std::mutex& ftLibraryMutex() {
  // Leaked on purpose: a thread may still preview while the process's statics are destroyed.
  static auto* const mutex = new std::mutex;
  return *mutex;
}

FacePtr openMemoryFace(const unsigned char* data, std::size_t size, long index) {
  FT_Library library = ft_library();
  if (library == nullptr || size > static_cast<std::size_t>(std::numeric_limits<FT_Long>::max())) {
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), index, &face) != 0) return nullptr;
  return FacePtr(face);
}

}  // namespace TextTools
