/*
 * Builds each FontError kind through a named constructor that fills only that kind's fields, and
 * renders it in two ways. display() is the user text, and debug() is the kind name with its
 * payload in parentheses, for logs. kind_name indexes kKindNames by the enum's numeric value, so
 * the array must list the names in the enum's order.
 */
#include "font_error.h"

#include <array>
#include <utility>

#include "base/text.h"

namespace font_lib {

namespace {

// Indexed by FontErrorKind's value; a new kind needs its name at the matching position.
constexpr std::array<std::string_view, 4> kKindNames = {
    "InvalidPathParameter",
    "FailedToCorrectPath",
    "SpawnFailure",
    "FailedToGenerateSvg",
};

}  // namespace

std::string Error::debug() const {
  // With a cause, the system's message and the numeric code follow, e.g. message "open" with code
  // 2 gives "open (caused by: <system text>, code 2)".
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
  }
  // Reached only for a value outside the enum; it falls back to the carried error's message.
  return error_.display();
}

std::string_view FontError::kind_name() const noexcept {
  return kKindNames[static_cast<std::size_t>(kind_)];
}

std::string FontError::debug() const {
  std::string out(kind_name());
  out += '(';
  switch (kind_) {
    case FontErrorKind::InvalidPathParameter:
      out += base::quoted(path_);
      break;
    case FontErrorKind::FailedToCorrectPath:
      // The path and the optional PostScript name, separated by a comma.
      out += base::quoted(path_) + ", " + debug_optional(postscript_);
      break;
    case FontErrorKind::SpawnFailure:
    case FontErrorKind::FailedToGenerateSvg:
      // Both kinds that carry a cause show its debug form, which includes the system code when
      // there is one.
      out += error_.debug();
      break;
  }
  out += ')';
  return out;
}

// Renders an optional text in the Some(...)/None style the debug texts use.
std::string debug_optional(const std::optional<std::string>& text) {
  return text ? "Some(" + base::quoted(*text) + ")" : std::string("None");
}

}  // namespace font_lib
