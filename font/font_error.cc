/*
 * Builds FontError values through named constructors that fill only the fields their kind uses,
 * and renders errors two ways: display() as a readable sentence, debug() as a Kind(fields) form
 * with texts quoted and escaped. Error::debug adds its cause's message and numeric code when a
 * cause is set.
 */
#include "font_error.h"

#include <array>
#include <utility>

namespace font_lib {

namespace {

// debug() indexes this by the FontErrorKind value, so its order must follow the enum's.
constexpr std::array<std::string_view, 5> KIND_NAMES = {
    "InvalidPathParameter", "FailedToCorrectPath", "SpawnFailure", "FailedToGenerateSvg", "Other",
};

// Writes value in lower-case hex without leading zeros, reading only the low two nibbles, which is
// enough for a byte. For 0x1f this gives 1f. For 0x07 the upper zero is skipped, giving 7. Zero
// still prints 0 because the last nibble is never skipped.
void append_hex(std::string& out, unsigned value) {
  constexpr std::string_view digits = "0123456789abcdef";
  bool started = false;
  for (int shift = 4; shift >= 0; shift -= 4) {
    const unsigned nibble = (value >> static_cast<unsigned>(shift)) & 0xFU;
    if (nibble == 0 && !started && shift != 0) continue;
    started = true;
    out += digits[nibble];
  }
}

}  // namespace

std::string Error::debug() const {
  if (!cause) return message;
  return message + " (caused by: " + cause->message() + ", code " + std::to_string(cause->value()) +
         ")";
}

FontError FontError::invalid_path_parameter(std::string path) {
  FontError error(FontErrorKind::InvalidPathParameter);
  error.path_ = std::move(path);
  return error;
}

FontError FontError::failed_to_correct_path(std::string path,
                                            std::optional<std::string> postscript) {
  FontError error(FontErrorKind::FailedToCorrectPath);
  error.path_ = std::move(path);
  error.postscript_ = std::move(postscript);
  return error;
}

FontError FontError::spawn_failure(Error cause) {
  FontError error(FontErrorKind::SpawnFailure);
  error.error_ = std::move(cause);
  return error;
}

FontError FontError::failed_to_generate_svg(Error cause) {
  FontError error(FontErrorKind::FailedToGenerateSvg);
  error.error_ = std::move(cause);
  return error;
}

FontError FontError::other(Error cause) {
  FontError error(FontErrorKind::Other);
  error.error_ = std::move(cause);
  return error;
}

std::string FontError::display() const {
  switch (kind_) {
    case FontErrorKind::InvalidPathParameter:
      return "invalid path: " + path_;
    case FontErrorKind::FailedToCorrectPath:
      return "unable to determine corrected path for: " + path_ + " (" +
             debug_optional(postscript_) + ")";
    case FontErrorKind::SpawnFailure:
      return "failed to spawn child process: " + error_.display();
    case FontErrorKind::FailedToGenerateSvg:
      return "failed to generate SVG: " + error_.display();
    // Other has no prefix of its own and falls through to the cause's display after the switch.
    case FontErrorKind::Other:
      break;
  }
  return error_.display();
}

std::string FontError::debug() const {
  std::string out(KIND_NAMES[static_cast<std::size_t>(kind_)]);
  out += '(';
  switch (kind_) {
    case FontErrorKind::InvalidPathParameter:
      out += debug_quoted(path_);
      break;
    case FontErrorKind::FailedToCorrectPath:
      out += debug_quoted(path_) + ", " + debug_optional(postscript_);
      break;
    case FontErrorKind::SpawnFailure:
    case FontErrorKind::FailedToGenerateSvg:
    case FontErrorKind::Other:
      out += error_.debug();
      break;
  }
  out += ')';
  return out;
}

std::string debug_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default: {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\u{";
          append_hex(out, byte);
          out += '}';
        } else {
          out += c;
        }
      }
    }
  }
  out += '"';
  return out;
}

// None when absent, otherwise the quoted text wrapped in Some(...).
std::string debug_optional(const std::optional<std::string>& text) {
  return text ? "Some(" + debug_quoted(*text) + ")" : std::string("None");
}

}  // namespace font_lib
