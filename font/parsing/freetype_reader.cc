/*
 * Turns font files into bindings::Font records through FreeType: one record per face, or one per
 * named instance for a face with variation data. ParseFontsFromPathsFT walks a set of paths with
 * one library. It hands any file that gives no record to ParseFontsFromPathOS and then replaces
 * the library. ParseFontsFT and ParseFontsFromFirstFaceFT run the face loop through a caller's
 * opener, and ReadFaceFT turns each open face into records. Both loops check OverLimit before each
 * face and each instance.
 */
#include "parsing/freetype_reader.h"

#include <memory>
#include <type_traits>
#include <utility>

#include "parsing/coretext_reader.h"

namespace bindings {
namespace {

// Lets a unique_ptr own a FreeType library, so every early return in ParseFontsFromPathsFT
// releases it.
struct LibraryDeleter {
  void operator()(FT_Library library) const noexcept { FT_Done_FreeType(library); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;

// Closes a face when its owner leaves scope, including after a `continue` in the face loops.
struct FaceDeleter {
  void operator()(FT_Face face) const noexcept { FT_Done_Face(face); }
};
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// Null when FreeType cannot initialise; callers then stop and return the records they already
// have.
Library NewLibrary() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  return Library(library);
}

// Moves every record of `from` onto the end of `to`, keeping their order.
void Append(std::vector<Font>& to, std::vector<Font>&& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

std::vector<Font> ParseFontsFromPathsFT(const std::set<std::string>& paths) {
  std::vector<Font> fonts;
  Library library = NewLibrary();
  if (!library) return fonts;
  // A std::set iterates in sorted order, so records come out grouped by path in sorted path order,
  // each file's in face order.
  for (const std::string& path : paths) {
    std::vector<Font> file_fonts = ParseFontsFromPathFT(path, library.get());
    if (!file_fonts.empty()) {
      Append(fonts, std::move(file_fonts));
      continue;
    }
    // FreeType and OS records are never mixed for one file: the OS reader runs only when FreeType
    // gave nothing.
    Append(fonts, ParseFontsFromPathOS(path));
    // A file FreeType failed on may have left state behind in the library (half-loaded modules,
    // cached data); the next file starts with a fresh one.
    library.reset();
    library = NewLibrary();
    // If a fresh library cannot be made, the remaining paths are skipped.
    if (!library) return fonts;
  }
  return fonts;
}

std::vector<Font> ParseFontsFromPathFT(const std::string& path, FT_Library library) {
  return ParseFontsFT(path, library, [&](FT_Long index, FT_Face* face) {
    return FT_New_Face(library, path.c_str(), index, face);
  });
}

namespace {

// True once the list holds more than kMaxRecordsPerFile records. Because it is checked before each
// face and each instance, a file gives at most one record over the limit.
bool OverLimit(const std::vector<Font>& fonts) { return fonts.size() > kMaxRecordsPerFile; }

// The records of one open face: itself, or each of its named instances.
void ReadFaceFT(const std::string& path, FT_Library library, FT_Face face, std::vector<Font>& fonts) {
  // A face without variation data fails this call and gives a single record with null and -1. A
  // variable face gives only its named instances, so one with no named styles gives none.
  FT_MM_Var* mm_var = nullptr;
  if (FT_Get_MM_Var(face, &mm_var) != 0) {
    Font font;
    font.path = path;
    if (ReportFontFaceMetadataFT(face, nullptr, -1, font) == 0) fonts.push_back(std::move(font));
    return;
  }
  const auto done = [library](FT_MM_Var* description) { FT_Done_MM_Var(library, description); };
  // The description must be released through the library that made it; the unique_ptr does that on
  // every way out of the loop.
  const std::unique_ptr<FT_MM_Var, decltype(done)> description(mm_var, done);
  for (FT_UInt instance = 1; instance <= description->num_namedstyles && !OverLimit(fonts); ++instance) {
    // Instances are numbered 1..num_namedstyles, and ReportFontFaceMetadataFT expects the instance
    // already set on the face.
    FT_Set_Named_Instance(face, instance);
    Font font;
    font.path = path;
    if (ReportFontFaceMetadataFT(face, description.get(), static_cast<int>(instance), font) == 0) {
      fonts.push_back(std::move(font));
    }
  }
}

}  // namespace

std::vector<Font> ParseFontsFT(const std::string& path, FT_Library library,
                               const FaceOpener& opener) {
  std::vector<Font> fonts;
  FT_Long face_count = 0;
  {
    FT_Face query = nullptr;
    // Index -1 opens a face only to learn num_faces; if it fails, the file gives no records.
    if (opener(-1, &query) != 0 || query == nullptr) return fonts;
    // The temporary Face closes the counting face at the end of this statement.
    face_count = Face(query)->num_faces;
  }
  for (FT_Long index = 0; index < face_count && !OverLimit(fonts); ++index) {
    FT_Face opened = nullptr;
    // A face that fails to open is skipped; later faces are still tried.
    if (opener(index, &opened) != 0 || opened == nullptr) continue;
    const Face face(opened);
    ReadFaceFT(path, library, face.get(), fonts);
  }
  return fonts;
}

std::vector<Font> ParseFontsFromFirstFaceFT(const std::string& path, FT_Library library,
                                            const FaceOpener& opener) {
  FT_Face first = nullptr;
  // If face 0 fails, this falls back to ParseFontsFT, which counts through face -1 and tries face
  // 0 again.
  if (opener(0, &first) != 0 || first == nullptr) return ParseFontsFT(path, library, opener);
  std::vector<Font> fonts;
  FT_Long face_count = 0;
  {
    const Face face(first);
    // Face 0 both counts and is read, so the loop starts at 1. For example, a three-face
    // collection needs three opens instead of four.
    face_count = face->num_faces;
    ReadFaceFT(path, library, face.get(), fonts);
  }
  for (FT_Long index = 1; index < face_count && !OverLimit(fonts); ++index) {
    FT_Face opened = nullptr;
    if (opener(index, &opened) != 0 || opened == nullptr) continue;
    const Face face(opened);
    ReadFaceFT(path, library, face.get(), fonts);
  }
  return fonts;
}

}  // namespace bindings

namespace font_lib {

// Uses a fresh library for the one path and keeps only the records that
// get_font_from_bindings_font converts; the rest are dropped without notice.
std::vector<Font> get_font(const std::string& path) {
  const std::vector<bindings::Font> parsed = bindings::ParseFontsFromPathsFT({path});
  std::vector<Font> fonts;
  fonts.reserve(parsed.size());
  for (const bindings::Font& source : parsed) {
    Font font;
    if (get_font_from_bindings_font(source, font)) fonts.push_back(std::move(font));
  }
  return fonts;
}

}  // namespace font_lib
