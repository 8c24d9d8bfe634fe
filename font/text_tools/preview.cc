/*
 * Makes the SVG preview in one pass under the FreeType lock: validate the extension, read the
 * file, substitute cached decompressed bytes for a WOFF or WOFF2 file when a cache is given,
 * select and open the face, check the text, render, scale with previewScale and write the
 * document. Each failure returns a PreviewFailure, which GenerateSVG turns into a message on
 * standard error. UnpackedFonts is a small oldest-first cache keyed by path and file identity.
 */
#include "text_tools/preview.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "base/utf8.h"
#include "parsing/font_file.h"
#include "text_tools/face_selection.h"
#include "text_tools/font_bytes.h"
#include "text_tools/saturate.h"

namespace bindings {
namespace {

// Checked against the UTF-8 bytes before decoding, so 1000 bytes may hold fewer than 1000
// codepoints.
constexpr std::size_t kMaxTextBytes = 1000;
constexpr std::size_t kMaxUnpackedFiles = 8;
// 64 MiB, both the largest single file kept and the cap on all kept files together.
constexpr std::size_t kMaxUnpackedBytes = std::size_t{64} << 20;

bool isWoff(const unsigned char* data, std::size_t size) {
  return size >= 4 && data[0] == 'w' && data[1] == 'O' && data[2] == 'F' && (data[3] == 'F' || data[3] == '2');
}
// Pixels reserved above the glyphs; toScaledSVG adds what the scaled ascent leaves, so an ascent
// of 7 scaled pixels adds 9 to the height.
constexpr float kHeadroom = 16;

}  // namespace

std::string_view previewFailureMessage(PreviewFailure failure) {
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

// Linear scan; a file whose identity changed since it was kept misses, so its old bytes are not
// reused.
std::shared_ptr<const std::string> UnpackedFonts::find(const std::string& path,
                                                      const FontFileBytes::Identity& identity) const {
  for (const Entry& entry : entries_) {
    if (entry.path == path && entry.identity == identity) return entry.bytes;
  }
  return nullptr;
}

void UnpackedFonts::keep(const std::string& path, const FontFileBytes::Identity& identity, std::string bytes) {
  // Refusing an oversized file here also means the eviction loop below never removes the entry
  // just added.
  if (bytes.size() > kMaxUnpackedBytes) return;
  // At most one entry per path: an older one, even with another identity, is replaced.
  std::erase_if(entries_, [&](const Entry& entry) { return entry.path == path; });
  entries_.push_back({path, identity, std::make_shared<const std::string>(std::move(bytes))});
  std::size_t total = 0;
  for (const Entry& entry : entries_) total += entry.bytes->size();
  // Evicts from the front until at most 8 entries and 64 MiB remain; the newest alone always fits
  // both limits.
  while (entries_.size() > kMaxUnpackedFiles || total > kMaxUnpackedBytes) {
    total -= entries_.front().bytes->size();
    entries_.erase(entries_.begin());
  }
}

PreviewResult MakeSVG(const std::string& path, float font_size, const std::string& postscript,
                      const std::string& family, const std::string& style, const std::string& text,
                      PreviewOptions options) {
  if (!IsValidFontFileExtension(path)) return base::unexpected(PreviewFailure::ExtensionInvalid);
  // Held until return, so rendering and every FreeType call below stay under the lock.
  const std::lock_guard lock(TextTools::ftLibraryMutex());
  auto read = FontFileBytes::read(path, options.access);
  if (!read) return base::unexpected(read.error());
  // The bytes must outlive the font, which is declared after them.
  const FontFileBytes& file = *read;

  // Face and instance as faceIndexMatchingNames and variationIndexMatchingNames find them, with
  // unmatched searches giving face 0 and no instance.
  const unsigned char* data = file.data();
  std::size_t size = file.size();
  bool packed = options.unpacked != nullptr && isWoff(data, size);
  // Held until the font is gone, whatever the cache does meanwhile.
  std::shared_ptr<const std::string> unpacked;
  // A hit swaps in the plain font, and clearing packed keeps it from being stored again.
  if (packed) unpacked = options.unpacked->find(path, file.identity());
  if (unpacked) {
    data = reinterpret_cast<const unsigned char*>(unpacked->data());
    size = unpacked->size();
    packed = false;
  }
  TextTools::FaceSelection selection = TextTools::selectFace(
      data, size, postscript.c_str(), family.c_str(), style.c_str(), options.face_hint);
  // FreeType reads an opened WOFF or WOFF2 face from a stream over the decompressed font.
  if (packed && selection.face && selection.face->num_faces == 1 && selection.face->stream != nullptr &&
      selection.face->stream->base != nullptr && selection.face->stream->size > 0) {
    // Copies FreeType's decompressed stream into the cache so the next preview of the same
    // unchanged file skips decompression.
    const auto* base = reinterpret_cast<const char*>(selection.face->stream->base);
    options.unpacked->keep(path, file.identity(), std::string(base, base + selection.face->stream->size));
  }
  TextTools::Font font(std::move(selection.face), selection.instance_index);
  if (!font.isOpen()) return base::unexpected(PreviewFailure::CouldNotOpenFont);

  // Empty text previews the family name; the length check applies to whichever string is shown.
  const std::string& shown = text.empty() ? font.id().family() : text;
  if (shown.size() > kMaxTextBytes) return base::unexpected(PreviewFailure::TextTooLong);
  std::vector<std::uint32_t> codepoints = base::decode_utf8(shown);
  for (const std::uint32_t codepoint : codepoints) {
    // One codepoint the face lacks fails the whole preview rather than rendering a gap.
    if (!font.contains(codepoint)) return base::unexpected(PreviewFailure::MissingGlyphs);
  }

  TextTools::CodepointData input;
  input.data(std::move(codepoints)).scale(font_size);
  const TextTools::RenderedData rendered = font.render(input);
  // Checked here so an empty rendering reports FontEmpty; previewScale would reject zero bounds
  // only as InvalidBounds.
  if (rendered.bounds().isZero()) return base::unexpected(PreviewFailure::FontEmpty);
  const std::optional<float> scale = previewScale(
      rendered, font, TextTools::truncateSaturated<int>(static_cast<double>(font_size)));
  if (!scale) return base::unexpected(PreviewFailure::InvalidBounds);

  std::string svg;
  rendered.toScaledSVG(svg, *scale, kHeadroom);
  return svg;
}

std::string GenerateSVG(const std::string& path, float font_size, const std::string& postscript,
                        const std::string& family, const std::string& style, const std::string& text) {
  PreviewResult result = MakeSVG(path, font_size, postscript, family, style, text);
  if (result) return std::move(*result);
  const std::string_view message = previewFailureMessage(result.error());
  std::fwrite(message.data(), 1, message.size(), stderr);
  return {};
}

}  // namespace bindings
