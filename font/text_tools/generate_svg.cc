/*
 * Answers the catalogue's preview request by handing its path, size and names to
 * bindings::GenerateSVG, with an empty string as the final argument.
 */
#include "text_tools/generate_svg.h"

#include "text_tools/preview.h"

namespace font_lib {

std::string generate_svg(const std::string& path, float font_size, const std::string& postscript,
                         const std::string& family, const std::string& style) {
  return bindings::GenerateSVG(path, font_size, postscript, family, style, std::string());
}

}  // namespace font_lib
