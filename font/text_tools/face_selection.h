// The face and named instance a preview shows, opened once.
#pragma once

#include <cstddef>

#include "text_tools/ft_library.h"

namespace TextTools {

struct FaceSelection {
  long face_index = 0;      // Font::faceIndexMatchingNames, 0 when nothing matched
  long instance_index = 0;  // Font::variationIndexMatchingNames, 0 when nothing matched
  FacePtr face;             // face `face_index`, opened; null when that fails
};

// What the two matching searches give, with the chosen face left open for Font instead of being
// opened again (the named instance may already be selected on it). `face_hint`, when not -1, is
// where the catalogue saw the face: it is opened first, and the search over the faces before it
// is skipped when it matches (the catalogue lists a collection's faces in order, so the first
// face it names is the first match). A hint that does not match is ignored.
[[nodiscard]] FaceSelection selectFace(const unsigned char* data, std::size_t size,
                                       const char* postscript, const char* family,
                                       const char* style, long face_hint = -1);

}  // namespace TextTools
