/*
 * Checks the user-facing display text and the diagnostic debug text of each FontError kind, and
 * the escaping done by base::quoted. In the debug texts, strings are quoted, optional texts show
 * as Some(...) or None, and a cause also shows its error code.
 */
#include "font_error.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace font_lib {
namespace {

// A cause without a code prints only its message in both forms; with a code, the debug form
// appends the system message and the number.
TEST(FontError, DisplayAndDiagnosticTexts) {
  const Error cause{"failed to get current exe path", std::make_error_code(std::errc::no_such_file_or_directory)};
  const struct {
    FontError error;
    const char* display;
    const char* debug;
  } cases[] = {
      {FontError::invalid_path_parameter("/a b.ttf"), "invalid path: /a b.ttf",
       R"(InvalidPathParameter("/a b.ttf"))"},
      {FontError::failed_to_correct_path("/x\".ttf", "Name-\\Bold\n"),
       R"(unable to determine corrected path for: /x".ttf (Some("Name-\\Bold\n")))",
       R"(FailedToCorrectPath("/x\".ttf", Some("Name-\\Bold\n")))"},
      {FontError::failed_to_correct_path("/y.ttf", std::nullopt),
       "unable to determine corrected path for: /y.ttf (None)",
       R"(FailedToCorrectPath("/y.ttf", None))"},
      {FontError::spawn_failure(cause),
       "failed to spawn child process: failed to get current exe path",
       "SpawnFailure(failed to get current exe path (caused by: No such file or directory, code 2))"},
      {FontError::failed_to_generate_svg({"process returned empty SVG", std::nullopt}),
       "failed to generate SVG: process returned empty SVG",
       "FailedToGenerateSvg(process returned empty SVG)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.display(), c.display);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

TEST(FontError, QuotedTextEscapesControls) {
  EXPECT_EQ(base::quoted("a\tb\x01\x7f\0c\xC3\xA9"), "\"a\\tb\\u{1}\\u{7f}\"");
  // With an explicit length the NUL is kept and written as \0, while the two-byte UTF-8 sequence
  // passes through unescaped.
  EXPECT_EQ(base::quoted(std::string_view("a\0\x1b\xC3\xA9", 5)), "\"a\\0\\u{1b}\xC3\xA9\"");
}

}  // namespace
}  // namespace font_lib
