// The one FreeType library of the preview code, and faces opened on it from memory.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>

namespace TextTools {

// Created by the first call and never destroyed; null for good when creating it failed. Faces
// opened on it must not be used from two threads at once, so previews run one at a time.
[[nodiscard]] FT_Library ft_library();

// Held by whoever opens or uses faces on ft_library() where other threads may do the same (the
// app's in-process previews). Never destroyed, like the library.
[[nodiscard]] std::mutex& ftLibraryMutex();

struct FaceCloser {
  void operator()(FT_Face face) const noexcept { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// Face `index` of the bytes at `data` (not copied: they must outlive the face), or null when the
// library is missing or FreeType cannot open it. Index -1 asks only for the number of faces.
[[nodiscard]] FacePtr openMemoryFace(const unsigned char* data, std::size_t size, long index);

}  // namespace TextTools
