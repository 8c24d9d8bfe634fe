// Why a font preview could not be made.
#pragma once

#include <cstdint>
#include <string_view>

namespace bindings {

enum class PreviewFailure : std::uint8_t {
  ExtensionInvalid,
  CouldNotLoadFile,
  CouldNotReadFile,
  CouldNotOpenFont,  // the data is no face FreeType can open (an empty file, not a font)
  TextTooLong,
  MissingGlyphs,
  FontEmpty,
  InvalidBounds,
};

// Exactly what is written to standard error for the failure. Only "Text is too long." ends in a
// line feed, so messages of previews failing in a row run together.
[[nodiscard]] std::string_view previewFailureMessage(PreviewFailure failure);

}  // namespace bindings
