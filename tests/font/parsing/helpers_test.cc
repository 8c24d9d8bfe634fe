/*
 * Tests three helpers from the parsing bindings: joining a family and style into a PostScript
 * name, checking a font file's extension, and opening a file into a caller's stream. Format and
 * ReadAll turn the results into plain strings so that each case compares with EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

#include "parsing/font_file.h"
#include "parsing/freetype_reader.h"

namespace {

// Takes ownership of the string FormatPostscriptName returns and frees it with std::free on every
// path. A null result becomes "(null)", so a failure shows as a readable mismatch instead of a
// null dereference.
std::string Format(const char* first, const char* second) {
  const std::unique_ptr<char, decltype(&std::free)> name(
      bindings::FormatPostscriptName(first, second), &std::free);
  return name ? name.get() : "(null)";
}

TEST(FormatPostscriptName, JoinsWithHyphenAndDropsAsciiWhiteSpace) {
  EXPECT_EQ(Format("Open Sans", "Semi Bold"), "OpenSans-SemiBold");
  EXPECT_EQ(Format("Acme Sans", "Extra Light"), "AcmeSans-ExtraLight");
  EXPECT_EQ(Format(" Acme\tSans\n", "\vExtra\fLight\r"), "AcmeSans-ExtraLight");
  // Other bytes, hyphens and a no-break space (UTF-8 C2 A0) included, are kept.
  EXPECT_EQ(Format("Caf\xC3\xA9-Sans", "Gr\xC3\xA2s\xC2\xA0" "1"), "Caf\xC3\xA9-Sans-Gr\xC3\xA2s\xC2\xA0" "1");
  // Two empty parts still give the joining hyphen.
  EXPECT_EQ(Format("", ""), "-");
}

TEST(IsValidFontFileExtension, LooksOnlyAtTheEnding) {
  const struct {
    const char* path;
    bool valid;
  } cases[] = {
      {"/Library/Fonts/Acme.ttf", true},  {"/Library/Fonts/Acme.TTF", true},
      {"Acme.WOFF2", true},               {"Acme.woff", true},
      {"Acme.otf", true},                 {"Acme.OTC", true},
      {"Acme.ttc", true},                 {".ttf", true},
      {"Acme.dfont", false},              {"Acme.ttf.bak", false},
      {"/Library/Fonts/Acme", false},     {"Acme.ttf ", false},
      {"Acme.woff3", false},              {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bindings::IsValidFontFileExtension(c.path), c.valid) << c.path;
  }
}

std::string ReadAll(std::istream& stream) {
  std::ostringstream out;
  // Streaming the whole rdbuf copies every remaining byte, zero bytes and white space included,
  // unlike operator>> into a string.
  out << stream.rdbuf();
  return out.str();
}

TEST(GetFile, OpensInBinaryModeAndReplacesTheStream) {
  const std::string fixture = VEXLO_FONT_FIXTURES "/variable.ttf";
  std::ifstream stream;
  // Opening a first file before the second checks that GetFile reuses a stream that is already
  // open instead of failing on it.
  ASSERT_EQ(bindings::GetFile(VEXLO_FONT_FIXTURES "/latin1_family.bdf", stream), 0);
  ASSERT_EQ(bindings::GetFile(fixture, stream), 0);
  const std::string read = ReadAll(stream);
  // An independent binary read gives the bytes that GetFile's stream must match.
  std::ifstream direct(fixture, std::ios::binary);
  EXPECT_EQ(read, ReadAll(direct));
  // A TrueType file starts with the 1.0 version number, zero bytes included.
  EXPECT_EQ(read.substr(0, 4), std::string("\0\1\0\0", 4));
}

TEST(GetFile, MissingFileLeavesTheStreamAlone) {
  std::ifstream stream;
  ASSERT_EQ(bindings::GetFile(VEXLO_FONT_FIXTURES "/variable.ttf", stream), 0);
  // A nonzero result while the earlier file stays open shows that a failed open does not close the
  // stream.
  EXPECT_NE(bindings::GetFile(VEXLO_FONT_FIXTURES "/missing.ttf", stream), 0);
  EXPECT_TRUE(stream.is_open());
}

}  // namespace
