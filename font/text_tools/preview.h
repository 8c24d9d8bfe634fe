// The font preview: a face's family name, set in that face, as an SVG document of filled outlines.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "text_tools/font.h"
#include "text_tools/font_bytes.h"
#include "text_tools/geometry.h"
#include "text_tools/preview_failure.h"

namespace bindings {

// WOFF and WOFF2 files as FreeType decompressed them, kept by a process that makes many previews
// (the resident agent): FreeType decompresses the file on every face it opens, which is most of a
// WOFF2 preview's time. Only single-face files are kept, whose decompressed data is a plain font
// file with the same face. At most a few files and a few dozen megabytes; the oldest goes first.
class UnpackedFonts {
 public:
  [[nodiscard]] std::shared_ptr<const std::string> find(const std::string& path,
                                                        const FontFileBytes::Identity& identity) const;
  void keep(const std::string& path, const FontFileBytes::Identity& identity, std::string bytes);

 private:
  struct Entry {
    std::string path;
    FontFileBytes::Identity identity;
    std::shared_ptr<const std::string> bytes;
  };
  std::vector<Entry> entries_;  // oldest first
};

// The SVG document, or why there is none.
using PreviewResult = base::Result<std::string, PreviewFailure>;

// The preview of the face of the file at `path` that matches `postscript`, or `family` and
// `style` (else face 0 and no named instance), rendered at `font_size` points. `text` (UTF-8, at
// most 1000 bytes) replaces the family name when it is not empty. Writes nothing. The file is
// read into memory unless the options allow a mapping (see FileAccess). Takes the FreeType
// library's lock for the whole preview.
struct PreviewOptions {
  FileAccess access = FileAccess::Read;
  long face_hint = -1;                      // see TextTools::selectFace
  class UnpackedFonts* unpacked = nullptr;  // kept decompressed files, for a process that makes many
};
[[nodiscard]] PreviewResult MakeSVG(const std::string& path, float font_size, const std::string& postscript,
                                    const std::string& family, const std::string& style,
                                    const std::string& text, PreviewOptions options = {});

// MakeSVG with the failure's message written to standard error and the empty string returned.
[[nodiscard]] std::string GenerateSVG(const std::string& path, float font_size, const std::string& postscript,
                                      const std::string& family, const std::string& style,
                                      const std::string& text);

// The factor that makes the face's capital H (or the text's part above the baseline) 10 to 12
// pixels high, 11.5 whenever the picture's width then stays within 25 to 200 pixels.
// previewScale gives nothing for bounds that cannot be scaled; computeSVGScale then writes
// "Font preview has invalid bounds or is empty." to standard error and returns -1.
[[nodiscard]] std::optional<float> previewScale(const TextTools::RenderedData& rendered,
                                                TextTools::Font& font, int size);
[[nodiscard]] float computeSVGScale(const TextTools::RenderedData& rendered, TextTools::Font& font,
                                    int size);

}  // namespace bindings
