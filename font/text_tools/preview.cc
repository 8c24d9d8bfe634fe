#include "text_tools/preview.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "parsing/font_file.h"
#include "text_tools/face_selection.h"
#include "text_tools/font_bytes.h"
#include "text_tools/saturate.h"
#include "text_tools/utf8.h"

namespace bindings {
namespace {

constexpr std::size_t kMaxTextBytes = 1000;
constexpr float kHeadroom = 16;

}  // namespace

std::string_view PreviewFailureMessage(PreviewFailure failure) {
  switch (failure) {
    case PreviewFailure::ExtensionInvalid: return "Font extension invalid.";
    case PreviewFailure::CouldNotLoadFile: return "Could not load file.";
    case PreviewFailure::CouldNotReadFile: return "Could not read file.";
    case PreviewFailure::CouldNotOpenFont: return "Could not open font.";
    case PreviewFailure::TextTooLong: return "Text is too long.\n";
    case PreviewFailure::MissingGlyphs: return "Missing glyphs.";
    case PreviewFailure::FontEmpty: return "Font is empty.";
    case PreviewFailure::InvalidBounds: return "Font preview has invalid bounds or is empty.";
  }
  return "";
}

PreviewResult MakeSVG(const std::string& path, float font_size, const std::string& postscript,
                      const std::string& family, const std::string& style, const std::string& text,
                      PreviewOptions options) {
  if (!IsValidFontFileExtension(path)) return PreviewFailure::ExtensionInvalid;
  const std::lock_guard lock(TextTools::ft_library_mutex());
  auto read = FontFileBytes::Read(path, options.access);
  if (const auto* failure = std::get_if<PreviewFailure>(&read)) return *failure;
  // The bytes must outlive the font, which is declared after them.
  const FontFileBytes& file = std::get<FontFileBytes>(read);

  // Face and instance as faceIndexMatchingNames and variationIndexMatchingNames find them, with
  // unmatched searches giving face 0 and no instance.
  TextTools::FaceSelection selection =
      TextTools::SelectFace(file.data(), file.size(), postscript.c_str(), family.c_str(), style.c_str(),
                            options.face_hint);
  TextTools::Font font(std::move(selection.face), selection.instance_index);
  if (!font.isOpen()) return PreviewFailure::CouldNotOpenFont;

  const std::string& shown = text.empty() ? font.id().family() : text;
  if (shown.size() > kMaxTextBytes) return PreviewFailure::TextTooLong;
  std::vector<std::uint32_t> codepoints = TextTools::DecodeUtf8(shown);
  for (const std::uint32_t codepoint : codepoints) {
    if (!font.contains(codepoint)) return PreviewFailure::MissingGlyphs;
  }

  TextTools::CodepointData input;
  input.data(std::move(codepoints)).scale(font_size);
  const TextTools::RenderedData rendered = font.render(input);
  if (rendered.bounds().isZero()) return PreviewFailure::FontEmpty;
  const std::optional<float> scale =
      PreviewScale(rendered, font, TextTools::TruncateSaturated<int>(static_cast<double>(font_size)));
  if (!scale) return PreviewFailure::InvalidBounds;

  std::string svg;
  rendered.toScaledSVG(svg, *scale, kHeadroom);
  return svg;
}

std::string GenerateSVG(const std::string& path, float font_size, const std::string& postscript,
                        const std::string& family, const std::string& style, const std::string& text) {
  PreviewResult result = MakeSVG(path, font_size, postscript, family, style, text);
  if (result.has_value()) return std::move(result.svg());
  const std::string_view message = PreviewFailureMessage(result.failure());
  std::fwrite(message.data(), 1, message.size(), stderr);
  return {};
}

}  // namespace bindings
