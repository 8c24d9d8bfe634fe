// One face of font data in memory, opened on the preview code's FreeType library: matching a
// face and named instance by name, shaping a text with HarfBuzz into placed glyph outlines.
#pragma once

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "text_tools/ft_library.h"
#include "text_tools/geometry.h"
#include "text_tools/shaping_options.h"

namespace TextTools {

// What to shape. Direction, script and language are left unset in this application, and HarfBuzz
// then guesses them.
class CodepointData {
 public:
  [[nodiscard]] const std::vector<std::uint32_t>& data() const { return data_; }
  CodepointData& data(std::vector<std::uint32_t> codepoints) {
    data_ = std::move(codepoints);
    return *this;
  }
  [[nodiscard]] float scale() const { return scale_; }  // font size in points; -1 when unset
  CodepointData& scale(float points) {
    scale_ = points;
    return *this;
  }

  Direction direction = Direction::Unset;
  Script script = Script::Unset;
  Language language{};

 private:
  std::vector<std::uint32_t> data_;
  float scale_ = -1;
};

class Font {
 public:
  // Family and style as FreeType reports them once the named instance is selected.
  struct Id {
    std::string familyName;
    std::string styleName;
    [[nodiscard]] const std::string& family() const { return familyName; }
    [[nodiscard]] const std::string& style() const { return styleName; }
  };

  // Opens face `faceIndex` of the `size` bytes at `data`, which are not copied and must outlive
  // the font; `variationIndex` > 0 selects that named instance (1-based). When the data cannot be
  // opened as a face the font is closed: isOpen() is false and nothing can be rendered.
  Font(const unsigned char* data, std::size_t size, long faceIndex, long variationIndex);
  // Adopts an opened face (null gives a closed font), with the same instance selection.
  Font(FacePtr face, long variationIndex);
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  [[nodiscard]] bool isOpen() const { return face_ != nullptr; }
  [[nodiscard]] const Id& id() const { return id_; }

  // Whether the character map gives a glyph other than 0.
  [[nodiscard]] bool contains(std::uint32_t codepoint) const;
  // Empty result (no glyph, bounds Box::invalid()) when the font is closed or shaping fails.
  [[nodiscard]] RenderedData render(const CodepointData& input);
  // Height of a rendered "H" at `size`, or 0 for a face without one.
  [[nodiscard]] float capHeight(int size);

  // Index of the first face whose PostScript name, or else family and style, equal the given ones
  // byte for byte; -1 when none does or the names do not allow a search (a non-empty PostScript
  // name, or a non-empty family with a non-empty style, is needed). Null names count as empty.
  [[nodiscard]] static long faceIndexMatchingNames(const unsigned char* data, std::size_t size,
                                                   const char* postscript, const char* family,
                                                   const char* style);
  // The same search over the named instances (1-based) of face 0.
  [[nodiscard]] static long variationIndexMatchingNames(const unsigned char* data, std::size_t size,
                                                        const char* postscript, const char* family,
                                                        const char* style);

 private:
  struct ShapingFontDestroyer {
    void operator()(hb_font_t* font) const noexcept { hb_font_destroy(font); }
  };

  FacePtr face_;
  Id id_;
  // Made on the first render and kept, so that the cap height's render reuses the tables HarfBuzz
  // loaded for the text's; told of every size change.
  std::unique_ptr<hb_font_t, ShapingFontDestroyer> shaping_font_;
};

}  // namespace TextTools
