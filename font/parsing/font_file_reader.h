// Reading many font files in a row on one thread, for the font agent's metadata pass.
//
// FreeType's own file stream maps each face and opens the file again for every face, and every
// unmapping in a process with several threads makes the kernel flush the other cores' address
// caches. This reader opens each file once, keeps one FreeType library across files, and lets
// FreeType read through that one descriptor: only the tables it asks for are read (a few
// kilobytes of a 20 MB CJK collection), nothing is ever mapped, and a file cut short meanwhile
// gives a read error instead of a bus error. Reading each file whole into a kept buffer instead
// measured a few percent more CPU time on the system's fonts.
#pragma once

#include <sys/stat.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "parsing/bindings.h"

namespace bindings {

class FontFileReader {
 public:
  struct FileFonts {
    std::vector<Font> fonts;
    // The file's status from the descriptor the faces were read through; nothing when the file
    // could not be opened.
    std::optional<struct stat> status;
  };

  FontFileReader() = default;
  FontFileReader(const FontFileReader&) = delete;
  FontFileReader& operator=(const FontFileReader&) = delete;

  // The records ParseFontsFromPathsFT({path}) gives, from one open of the file. A file that is
  // not a regular file gives none.
  [[nodiscard]] FileFonts Read(const std::string& path);

 private:
  struct LibraryDeleter {
    void operator()(FT_Library library) const noexcept { FT_Done_FreeType(library); }
  };
  struct Source;
  static unsigned long ReadStream(FT_Stream stream, unsigned long offset, unsigned char* into,
                                  unsigned long count);

  std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter> library_;
  // The last stretch of the current file read ahead of FreeType's requests; kept across files so
  // its memory is allocated once.
  std::vector<unsigned char> window_;
  // A WOFF or WOFF2 file, read whole.
  std::vector<unsigned char> whole_;
};

}  // namespace bindings
