// The whole preview: from a font file and names to the document or a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "base/utf8.h"
#include "fixtures.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "text_tools/generate_svg.h"
#include "text_tools/preview.h"

namespace bindings {
namespace {

namespace fs = std::filesystem;
using namespace text_tools_test;

// Make puts the text second and gives the other arguments defaults, so most cases pass only a path
// and text.
PreviewResult Make(const std::string& path, const std::string& text = "", float size = 12,
                   const std::string& postscript = "", const std::string& family = "",
                   const std::string& style = "") {
  return MakeSVG(path, size, postscript, family, style, text);
}

// FailureOf gives the failure's message, or a placeholder when a document was produced.
std::string FailureOf(const PreviewResult& result) {
  return result.has_value() ? "(an SVG)" : std::string(previewFailureMessage(result.error()));
}

// A scratch folder of the test's own, removed afterwards.
class ScratchFolder {
 public:
  // Write stores the bytes under the scratch folder and returns the full path, ready to preview.
  std::string Write(const std::string& name, const std::string& bytes) const {
    font_lib::testing::write_text(path() / name, bytes);
    return (path() / name).string();
  }
  const fs::path& path() const { return folder_.path(); }

 private:
  font_lib::testing::TempFolder folder_{"vexlo_preview"};
};

// With no text at size 12, both fixtures must equal their stored documents. font_lib::generate_svg
// must give the same bytes.
TEST(Preview, MatchesTheGoldenDocumentsByteForByte) {
  for (const char* name : {"vox", "cafe"}) {
    const std::string font = Preview(std::string(name) + (name == std::string("vox") ? ".ttf" : ".otf"));
    const PreviewResult result = Make(font);
    ASSERT_TRUE(result.has_value()) << name << ": " << FailureOf(result);
    EXPECT_EQ(result.value(), ReadFile(Preview(std::string(name) + "_12.svg"))) << name;
    EXPECT_EQ(font_lib::generate_svg(font, 12, "", "", ""), result.value()) << name;
  }
}

TEST(Preview, FailuresGiveTheirMessages) {
  ScratchFolder scratch;
  // A directory that carries a font extension passes the extension check but cannot be read.
  fs::create_directories(scratch.path() / "folder.ttf");
  // A pipe would block an ordinary open until someone writes to it.
  ASSERT_EQ(::mkfifo((scratch.path() / "pipe.otf").c_str(), 0600), 0);
  // Each case isolates one failure: the last suffix, a missing path, an unreadable path, bytes
  // that are no font, 1001 bytes of text, a 'z' the fixture lacks, and an empty font.
  const struct {
    std::string path;
    std::string text;
    PreviewFailure failure;
  } cases[] = {
      {Preview("vox.ttf") + ".dfont", "", PreviewFailure::ExtensionInvalid},
      {Preview("vox.ttx"), "", PreviewFailure::ExtensionInvalid},
      {Preview("absent.ttf"), "", PreviewFailure::CouldNotLoadFile},
      {(scratch.path() / "folder.ttf").string(), "", PreviewFailure::CouldNotReadFile},
      {(scratch.path() / "pipe.otf").string(), "", PreviewFailure::CouldNotReadFile},
      {scratch.Write("empty.ttf", ""), "", PreviewFailure::CouldNotOpenFont},
      {scratch.Write("text.woff2", "this is no font\n"), "", PreviewFailure::CouldNotOpenFont},
      {scratch.Write("cut.ttf", ReadFile(Preview("vox.ttf")).substr(0, 40)), "", PreviewFailure::CouldNotOpenFont},
      {Preview("vox.ttf"), std::string(1001, 'V'), PreviewFailure::TextTooLong},
      {Preview("vox.ttf"), "Voz", PreviewFailure::MissingGlyphs},
      {Preview("blank.ttf"), "", PreviewFailure::FontEmpty},
  };
  for (const auto& c : cases) {
    const PreviewResult result = Make(c.path, c.text);
    ASSERT_FALSE(result.has_value()) << c.path;
    EXPECT_EQ(FailureOf(result), previewFailureMessage(c.failure)) << c.path;
  }
  // Only the too-long message ends in a newline.
  const std::pair<PreviewFailure, const char*> texts[] = {
      {PreviewFailure::ExtensionInvalid, "Font extension invalid."},
      {PreviewFailure::CouldNotLoadFile, "Could not load file."},
      {PreviewFailure::CouldNotReadFile, "Could not read file."},
      {PreviewFailure::CouldNotOpenFont, "Could not open font."},
      {PreviewFailure::TextTooLong, "Text is too long.\n"},
      {PreviewFailure::MissingGlyphs, "Missing glyphs."},
      {PreviewFailure::FontEmpty, "Font is empty."},
      {PreviewFailure::InvalidBounds, "Font preview has invalid bounds or is empty."},
  };
  for (const auto& [failure, text] : texts) EXPECT_EQ(previewFailureMessage(failure), text);
}

// GenerateSVG gives an empty string and writes the message to standard error. No line end is
// added, so the one newline comes from the too-long message itself.
TEST(Preview, GenerateSVGWritesFailuresToStandardErrorWithoutLineEnds) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(GenerateSVG(Preview("x.dfont"), 12, "", "", "", ""), "");
  EXPECT_EQ(GenerateSVG(Preview("blank.ttf"), 12, "", "", "", ""), "");
  EXPECT_EQ(GenerateSVG(Preview("vox.ttf"), 12, "", "", "", std::string(1001, 'o')), "");
  EXPECT_EQ(font_lib::generate_svg(Preview("absent.otf"), 12, "", "", ""), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Font extension invalid.Font is empty.Text is too long.\nCould not load file.");
}

TEST(Preview, TextLimitIsInBytes) {
  // Exactly 1000 bytes is still accepted.
  EXPECT_TRUE(Make(Preview("vox.ttf"), std::string(1000, 'V')).has_value());
  // 500 two-byte letters are 1000 bytes; one more is too long although it is 501 letters.
  std::string accented;
  // The two-byte sequence is é.
  for (int i = 0; i < 500; ++i) accented += "\xC3\xA9";
  EXPECT_TRUE(Make(Preview("vox.ttf"), accented).has_value());
  EXPECT_EQ(FailureOf(Make(Preview("vox.ttf"), accented + "o")), "Text is too long.\n");
}

TEST(Preview, TextIsDecodedAsUtf8) {
  // é and 中 are mapped by the fixture; every invalid sequence becomes U+FFFD, which it is not.
  const PreviewResult accented = Make(Preview("vox.ttf"), "Vox\xC3\xA9\xE4\xB8\xAD");
  ASSERT_TRUE(accented.has_value()) << FailureOf(accented);
  EXPECT_EQ(std::count(accented.value().begin(), accented.value().end(), '\n'), 1 + 5);
  // Each input holds at least one ill-formed part, so it decodes to U+FFFD, which the fixture does
  // not map.
  for (const char* invalid : {"Vo\xE9", "\xC3", "\xE4\xB8", "\x80", "\xED\xA0\x80", "\xC0\xAF"}) {
    EXPECT_EQ(FailureOf(Make(Preview("vox.ttf"), invalid)), "Missing glyphs.") << invalid;
  }
}

TEST(Preview, AccentedAndCjkFamilyNameRendersWhenTheFaceMapsIt) {
  // The bare CFF fixture's family is the UTF-8 text "Café 中".
  const PreviewResult result = Make(Preview("cafe.otf"));
  ASSERT_TRUE(result.has_value()) << FailureOf(result);
  // "Café 中" has six code points. The space still writes an empty path element, so there are 1 + 6
  // lines.
  EXPECT_EQ(std::count(result.value().begin(), result.value().end(), '\n'), 1 + 6);
}

TEST(Preview, CjkFaceOfASystemCollection) {
  if (!Exists(kNotoCjk)) GTEST_SKIP() << kNotoCjk << " is not installed";
  const PreviewResult family = Make(kNotoCjk, "", 12, "NotoSansCJKjp-Regular");
  ASSERT_TRUE(family.has_value()) << FailureOf(family);
  // Three CJK code points give 1 + 3 lines.
  const PreviewResult japanese = Make(kNotoCjk, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 12, "NotoSansCJKjp-Regular");
  ASSERT_TRUE(japanese.has_value()) << FailureOf(japanese);
  EXPECT_EQ(std::count(japanese.value().begin(), japanese.value().end(), '\n'), 1 + 3);
}

TEST(Preview, NamesPickTheFaceAndInstance) {
  if (!Exists(kRecursive)) GTEST_SKIP() << kRecursive << " is not installed";
  const PreviewResult regular = Make(kRecursive);
  ASSERT_TRUE(regular.has_value()) << FailureOf(regular);
  const auto bytes = ReadBytes(kRecursive);
  TextTools::Font third(bytes.data(), bytes.size(), 0, 3);
  // The names of instance 3, read from the font, must give a document different from the default.
  const PreviewResult instance = Make(kRecursive, "", 12, "", third.id().family(), third.id().style());
  ASSERT_TRUE(instance.has_value()) << FailureOf(instance);
  EXPECT_NE(instance.value(), regular.value());
  // Unmatched names fall back to face 0 without its instances.
  EXPECT_EQ(Make(kRecursive, "", 12, "Nobody-Regular", "Nobody", "Bold").value(), regular.value());
}

// The resident agent keeps a WOFF2 file decompressed: every request gives the document that the
// file itself gives, and a face hint that does not match is only a detour.
TEST(Preview, KeptDecompressedFileAndHintsGiveTheSameDocuments) {
  if (!Exists(kRecursive)) GTEST_SKIP() << kRecursive << " is not installed";
  const auto bytes = ReadBytes(kRecursive);
  TextTools::Font third(bytes.data(), bytes.size(), 0, 3);
  struct Request {
    std::string postscript, family, style;
  };
  const std::vector<Request> requests{
      {"", "", ""}, {"", third.id().family(), third.id().style()}, {"Nobody-Regular", "Nobody", "Bold"}};
  // One cache is shared across two rounds, so the first round fills it and the second reads from
  // it.
  UnpackedFonts unpacked;
  for (int round = 0; round < 2; ++round) {
    for (const Request& r : requests) {
      const PreviewResult alone = MakeSVG(kRecursive, 12, r.postscript, r.family, r.style, "");
      // The options map the file with a face hint of 3 and use the shared cache for the
      // decompressed bytes.
      const PreviewResult kept = MakeSVG(kRecursive, 12, r.postscript, r.family, r.style, "",
                                         {FileAccess::Map, 3, &unpacked});
      ASSERT_TRUE(alone.has_value()) << FailureOf(alone);
      ASSERT_TRUE(kept.has_value()) << FailureOf(kept);
      EXPECT_EQ(kept.value(), alone.value()) << round << " " << r.family;
    }
  }
  auto read = FontFileBytes::read(kRecursive, FileAccess::Read);
  ASSERT_TRUE(read.has_value());
  // The cache is keyed by path and file identity, and it holds the decompressed font.
  const auto kept = unpacked.find(kRecursive, read->identity());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->substr(0, 4), std::string("\0\1\0\0", 4)) << "a plain TrueType font";
  if (Exists(kNotoCjk)) {
    const PreviewResult searched = MakeSVG(kNotoCjk, 12, "NotoSansCJKsc-Regular", "", "", "");
    // Whatever the face hint, the PostScript search must land on the same face as without a hint.
    for (const long hint : {2L, 1L, 40L}) {
      const PreviewResult hinted = MakeSVG(kNotoCjk, 12, "NotoSansCJKsc-Regular", "", "", "", {FileAccess::Map, hint});
      ASSERT_TRUE(hinted.has_value()) << FailureOf(hinted);
      EXPECT_EQ(hinted.value(), searched.value()) << hint;
    }
  }
}

// Sizes outside any usable range may fail, but a result that succeeds must still be an SVG
// document.
TEST(Preview, OddFontSizesGiveADocumentOrAMessage) {
  for (const float size : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -12.0f, 0.0f, 1e9f}) {
    const PreviewResult result = Make(Preview("vox.ttf"), "", size);
    if (result.has_value()) {
      EXPECT_TRUE(result.value().starts_with("<svg ")) << size;
    }
  }
}

// A cut sequence is replaced once, while bytes that can never begin or continue a valid sequence
// are replaced one each.
TEST(Utf8, DecodesWellFormedAndReplacesEachIllFormedPart) {
  constexpr std::uint32_t R = base::kReplacementCharacter;
  const struct {
    std::string text;
    std::vector<std::uint32_t> codepoints;
  } cases[] = {
      {"", {}},
      {"Az", {'A', 'z'}},
      {"\xC3\xA9", {0xE9}},
      {"\xE4\xB8\xAD", {0x4E2D}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"\x80", {R}},
      {"\xC3", {R}},
      {"\xC3" "A", {R, 'A'}},
      {"\xE4\xB8" "A", {R, 'A'}},          // a cut sequence is one replacement
      {"\xC0\xAF", {R, R}},                // overlong lead bytes never start a sequence
      {"\xE0\x80\xAF", {R, R, R}},         // overlong three-byte form
      {"\xED\xA0\x80", {R, R, R}},         // surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // past U+10FFFF
      {"\xFF\xFE", {R, R}},
      {"a\xF0\x9F\x98", {'a', R}},
  };
  // Each case is labelled with its input bytes.
  for (const auto& c : cases) EXPECT_EQ(base::decode_utf8(c.text), c.codepoints) << c.text;
}

}  // namespace
}  // namespace bindings
