// Finding the face of a collection, and the named instance of a variable face, that the catalogue
// asked for by name.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <cstring>
#include <utility>

#include "text_tools/face_selection.h"
#include "text_tools/font.h"

namespace TextTools {
namespace {

bool nonEmpty(const char* name) { return name != nullptr && name[0] != '\0'; }

bool canSearch(const char* postscript, const char* family, const char* style) {
  return nonEmpty(postscript) || (nonEmpty(family) && nonEmpty(style));
}

bool same(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// Byte-wise and case-sensitive; an empty family therefore matches only an empty family name.
bool matches(FT_Face face, const char* postscript, const char* family, const char* style) {
  if (postscript != nullptr && same(postscript, FT_Get_Postscript_Name(face))) return true;
  return same(family, face->family_name) && same(style, face->style_name);
}

struct MMVarReleaser {
  void operator()(FT_MM_Var* variations) const noexcept { FT_Done_MM_Var(ft_library(), variations); }
};

struct InstanceSearch {
  long index = -1;
  bool selected_any = false;  // the face no longer shows its default instance unless index > 0
};

// Leaves the face at the matching instance, if any.
InstanceSearch findInstance(FT_Face face, const char* postscript, const char* family,
                            const char* style) {
  InstanceSearch search;
  FT_MM_Var* raw = nullptr;
  if (FT_Get_MM_Var(face, &raw) != 0) return search;
  const std::unique_ptr<FT_MM_Var, MMVarReleaser> variations(raw);
  for (FT_UInt n = 1; n <= variations->num_namedstyles; ++n) {
    if (FT_Set_Named_Instance(face, n) != 0) continue;
    search.selected_any = true;
    if (matches(face, postscript, family, style)) {
      search.index = static_cast<long>(n);
      break;
    }
  }
  return search;
}

struct FaceSearch {
  long index = -1;
  FacePtr matched;  // the face at `index`, still open
  FacePtr first;    // face 0 when it was opened and did not match
};

FaceSearch findFace(const unsigned char* data, std::size_t size, const char* postscript,
                    const char* family, const char* style, bool keep_first) {
  FaceSearch search;
  // Face 0 tells the number of faces as well as FreeType's query form (index -1) does, and opening
  // it first spares a second decompression of a WOFF or WOFF2 file. The query is still made when
  // face 0 cannot be opened, so that the later faces are tried as before.
  FacePtr face = openMemoryFace(data, size, 0);
  FT_Long faces = 0;
  if (face) {
    faces = face->num_faces;
  } else if (const FacePtr query = openMemoryFace(data, size, -1)) {
    faces = query->num_faces;
  } else {
    return search;
  }
  for (FT_Long i = 0; i < faces; ++i) {
    if (i > 0) face = openMemoryFace(data, size, i);
    if (!face) continue;
    if (matches(face.get(), postscript, family, style)) {
      search.index = i;
      search.matched = std::move(face);
      break;
    }
    if (i == 0 && keep_first) search.first = std::move(face);
  }
  return search;
}

}  // namespace

long Font::faceIndexMatchingNames(const unsigned char* data, std::size_t size, const char* postscript,
                                  const char* family, const char* style) {
  if (!canSearch(postscript, family, style)) return -1;
  return findFace(data, size, postscript, family, style, false).index;
}

long Font::variationIndexMatchingNames(const unsigned char* data, std::size_t size,
                                       const char* postscript, const char* family, const char* style) {
  if (!canSearch(postscript, family, style)) return -1;
  // Always face 0, whatever face the other search found.
  const FacePtr face = openMemoryFace(data, size, 0);
  if (!face) return -1;
  return findInstance(face.get(), postscript, family, style).index;
}

FaceSelection selectFace(const unsigned char* data, std::size_t size, const char* postscript,
                         const char* family, const char* style, long face_hint) {
  FaceSelection selection;
  if (!canSearch(postscript, family, style)) {
    selection.face = openMemoryFace(data, size, 0);
    return selection;
  }
  // Each face opened once where the two searches above open face 0 up to three times: opening is
  // what a preview mostly spends its time on (a WOFF2 file is decompressed on every open).
  FaceSearch faces;
  if (face_hint > 0) {
    FacePtr hinted = openMemoryFace(data, size, face_hint);
    if (hinted && matches(hinted.get(), postscript, family, style)) {
      faces.index = face_hint;
      faces.matched = std::move(hinted);
    }
  }
  if (faces.index < 0) faces = findFace(data, size, postscript, family, style, true);
  FacePtr first = faces.index == 0 ? std::move(faces.matched) : std::move(faces.first);
  if (!first) first = openMemoryFace(data, size, 0);
  InstanceSearch instance;
  if (first) instance = findInstance(first.get(), postscript, family, style);
  selection.face_index = faces.index < 0 ? 0 : faces.index;
  selection.instance_index = instance.index < 0 ? 0 : instance.index;

  if (selection.face_index > 0) {
    selection.face = std::move(faces.matched);
  } else if (instance.index > 0 || !instance.selected_any) {
    selection.face = std::move(first);
  } else {
    // Trying instances renamed the face's style; the default instance is opened afresh.
    first.reset();
    selection.face = openMemoryFace(data, size, 0);
  }
  return selection;
}

}  // namespace TextTools
