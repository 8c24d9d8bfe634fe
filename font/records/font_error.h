// The catalogue's failure kinds and their texts. `display()` is what callers show a user;
// `debug()` is the fuller rendering used only in log messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/text.h"

namespace font_lib {

// A message, possibly with the system error underneath it. Display shows the message only.
struct Error {
  std::string message;
  std::optional<std::error_code> cause;

  [[nodiscard]] const std::string& display() const noexcept { return message; }
  [[nodiscard]] std::string debug() const;
};

enum class FontErrorKind : std::uint8_t {
  InvalidPathParameter,
  FailedToCorrectPath,
  SpawnFailure,
  FailedToGenerateSvg,
};

class FontError {
 public:
  [[nodiscard]] static FontError invalid_path_parameter(std::string path);
  [[nodiscard]] static FontError failed_to_correct_path(std::string path,
                                                        std::optional<std::string> postscript);
  [[nodiscard]] static FontError spawn_failure(Error error);
  [[nodiscard]] static FontError failed_to_generate_svg(Error error);

  [[nodiscard]] FontErrorKind kind() const noexcept { return kind_; }
  // The kind's name, as debug() begins: "FailedToGenerateSvg".
  [[nodiscard]] std::string_view kind_name() const noexcept;
  // The carried error of the last two kinds; empty for the two path kinds.
  [[nodiscard]] const Error& error() const noexcept { return error_; }

  [[nodiscard]] std::string display() const;
  // Kind name with its payload in parentheses, e.g. InvalidPathParameter("/a b.ttf").
  [[nodiscard]] std::string debug() const;

 private:
  explicit FontError(FontErrorKind kind) : kind_(kind) {}

  FontErrorKind kind_;
  std::string path_;
  std::optional<std::string> postscript_;
  Error error_;
};

// Some("name") or None.
[[nodiscard]] std::string debug_optional(const std::optional<std::string>& text);

}  // namespace font_lib
