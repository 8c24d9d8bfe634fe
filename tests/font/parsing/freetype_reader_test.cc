// get_font over the fixtures of tests/fixtures/fonts (see make_fixtures.py for what each holds).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "parsing/font.h"
#include "parsing/freetype_reader.h"

namespace {

using font_lib::Font;
using font_lib::FontVariationAxis;

std::string Fixture(const char* name) { return std::string(VEXLO_FONT_FIXTURES "/") + name; }

struct Expected {
  const char* postscript;
  const char* family;
  const char* style;
  std::uint16_t weight;
  std::uint8_t stretch;
  bool italic;
};

void ExpectFaces(const std::vector<Font>& fonts, const std::string& path,
                 const std::vector<Expected>& expected) {
  ASSERT_EQ(fonts.size(), expected.size());
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(fonts[i].path, path);
    EXPECT_EQ(fonts[i].postscript, expected[i].postscript);
    EXPECT_EQ(fonts[i].family, expected[i].family);
    EXPECT_EQ(fonts[i].style, expected[i].style);
    EXPECT_EQ(fonts[i].weight, expected[i].weight);
    EXPECT_EQ(fonts[i].stretch, expected[i].stretch);
    EXPECT_EQ(fonts[i].italic, expected[i].italic);
  }
}

TEST(GetFont, CollectionGivesEveryFaceInOrderWithOs2AndPostRules) {
  const std::string path = Fixture("collection.ttc");
  const std::vector<Font> fonts = font_lib::get_font(path);
  // Width class 0 reads as 1 and 12 as 9; weight 0 stays; without OS/2, 400 and 5; the third
  // face is italic only through its post table's angle.
  ExpectFaces(fonts, path, {{"AcmeTrio-Narrow", "Acme Trio", "Narrow", 0, 1, false},
                            {"AcmeTrio-Wide", "Acme Trio", "Wide", 1000, 9, false},
                            {"AcmeTrio-Plain", "Acme Trio", "Plain", 400, 5, true}});
  for (const Font& font : fonts) EXPECT_TRUE(font.variation_axes.empty());
}

TEST(GetFont, VariableFontGivesOneRecordPerNamedInstance) {
  const std::string path = Fixture("variable.ttf");
  const std::vector<Font> fonts = font_lib::get_font(path);
  // Weight from wght whatever OS/2 says, width class from wdth (75 → 3, 75.1 → 4), italic from
  // slnt; PostScript names made from the family and the instance's subfamily name.
  ExpectFaces(fonts, path,
              {{"AcmeSans-ExtraLight", "Acme Sans", "Extra Light", 200, 3, false},
               {"AcmeSans-SemiBoldItalic", "Acme Sans", "Semi Bold Italic", 650, 4, true},
               {"AcmeSans-BlackCondensed", "Acme Sans", "Black Condensed", 900, 1, false},
               {"AcmeSans-Regular", "Acme Sans", "Regular", 400, 5, false}});

  const float values[4][4] = {
      {200, 75, 0, 0}, {650, 0, -12, 0}, {900, 50, 0, 100}, {400, 100, 0, 0}};
  const FontVariationAxis axes[4] = {
      {"wght", "Weight", 0, 100, 900, 400, false},
      {"wdth", "Width", 0, 50, 200, 100, false},
      {"slnt", "Slant", 0, -12, 0, 0, false},
      // FreeType names the registered axes itself and any other axis by its tag.
      {"GRAD", "GRAD", 0, -200, 150, 0, true},
  };
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    ASSERT_EQ(fonts[i].variation_axes.size(), 4u);
    for (std::size_t t = 0; t < 4; ++t) {
      SCOPED_TRACE(fonts[i].style + " " + axes[t].tag);
      FontVariationAxis expected = axes[t];
      // 75.1 is stored as the 16.16 fixed-point number 4921754.
      expected.value = t == 1 && i == 1 ? 4921754.0f / 65536.0f : values[i][t];
      EXPECT_EQ(fonts[i].variation_axes[t], expected);
    }
  }
}

TEST(GetFont, QuestionMarksAreReplacedFromTheNameRecords) {
  // FreeType reads "Caf? Sans" / "Gr?s"; the typographic records hold the real names.
  const std::string typographic = Fixture("question_typographic.ttf");
  ExpectFaces(font_lib::get_font(typographic), typographic,
              {{"CafeSans-Gras", "Caf\xC3\xA9 Sans", "Gr\xC3\xA2s", 400, 5, false}});
  // The Windows typographic family has an odd length and fails, so the Mac Roman family wins;
  // the Mac Roman subfamily looks like Shift-JIS and fails, so the Windows subfamily wins.
  const std::string mac = Fixture("question_mac.ttf");
  ExpectFaces(font_lib::get_font(mac), mac,
              {{"CafeMac-Gras", "Caf\xC3\xA9 Mac", "Gr\xC3\xA2s", 400, 5, false}});
}

TEST(GetFont, MissingFamilyComesFromTheFullName) {
  // Full names "Acme Sans Bold " and "Acme Sans-ITALIC\r\n"; the third face's full name is only
  // its style, which leaves no family and so no record.
  const std::string path = Fixture("no_family.ttc");
  ExpectFaces(font_lib::get_font(path), path,
              {{"AcmeSans-Bold", "Acme Sans", "Bold", 400, 5, false},
               {"AcmeSans-Italic", "Acme Sans", "Italic", 400, 5, false}});
}

TEST(GetFont, SkipsFacesAndFilesWithoutUsableRecords) {
  EXPECT_TRUE(font_lib::get_font(Fixture("dot_postscript.ttf")).empty());
  EXPECT_TRUE(font_lib::get_font(Fixture("make_fixtures.py")).empty());
  EXPECT_TRUE(font_lib::get_font(Fixture("missing.ttf")).empty());
  EXPECT_TRUE(font_lib::get_font("").empty());
}

TEST(GetFont, FamilyThatIsNotUtf8IsDroppedWithOneLine) {
  // A bitmap font's names pass through FreeType byte for byte; this family is Latin-1.
  const std::string path = Fixture("latin1_family.bdf");
  testing::internal::CaptureStderr();
  const std::vector<Font> fonts = font_lib::get_font(path);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fonts.empty());
  EXPECT_TRUE(message.starts_with("[fonts] error processing metadata of font " + path + ": "))
      << message;
  EXPECT_EQ(message.find('\n'), message.size() - 1) << message;

  // FreeType does read the face: the conversion is what drops it.
  const std::vector<bindings::Font> parsed = bindings::ParseFontsFromPathsFT({path});
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].family, "Caf\xE9");
  EXPECT_EQ(parsed[0].postscript, "Caf\xE9-Regular");
}

TEST(ReportFontFaceMetadataFT, RejectsAnInstanceOutsideTheDescription) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, Fixture("variable.ttf").c_str(), 0, &face), 0);
  FT_MM_Var* mm_var = nullptr;
  ASSERT_EQ(FT_Get_MM_Var(face, &mm_var), 0);
  bindings::Font font;
  font.family = "untouched";
  EXPECT_EQ(bindings::ReportFontFaceMetadataFT(face, mm_var, 0, font), 1);
  EXPECT_EQ(bindings::ReportFontFaceMetadataFT(face, mm_var, 5, font), 1);
  EXPECT_EQ(font.family, "untouched");
  EXPECT_EQ(bindings::ReportFontFaceMetadataFT(face, mm_var, 4, font), 0);
  EXPECT_EQ(font.family, "Acme Sans");
  FT_Done_MM_Var(library, mm_var);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST(GetFont, ParallelCallsAgreeWithASerialOne) {
  const std::vector<std::string> paths = {Fixture("collection.ttc"), Fixture("variable.ttf"),
                                          Fixture("question_mac.ttf"), Fixture("no_family.ttc")};
  std::vector<std::vector<Font>> serial;
  for (const std::string& path : paths) serial.push_back(font_lib::get_font(path));

  std::vector<std::vector<std::vector<Font>>> parallel(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < parallel.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round) {
        for (const std::string& path : paths) parallel[t].push_back(font_lib::get_font(path));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& results : parallel) {
    ASSERT_EQ(results.size(), 10 * paths.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
      const std::vector<Font>& expected = serial[i % paths.size()];
      ASSERT_EQ(results[i].size(), expected.size());
      for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(results[i][k].postscript, expected[k].postscript);
        EXPECT_EQ(results[i][k].variation_axes, expected[k].variation_axes);
      }
    }
  }
}

}  // namespace

namespace {

// A file that declares more faces, or more named instances, than a file may give is read no
// further than one record past the limit: no later face is opened, so a small file declaring
// thousands of faces costs no more than that. The faces here are one face opened again and again
// under a face count the test sets, as a file declaring them all would give.
TEST(GetFont, ReadingStopsOneRecordPastTheLimitBeforeOpeningMoreFaces) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const std::string path = Fixture("question_mac.ttf");
  std::size_t opened = 0;
  const auto fonts = bindings::ParseFontsFromFirstFaceFT(path, library, [&](FT_Long index, FT_Face* face) {
    ++opened;
    const FT_Error error = FT_New_Face(library, path.c_str(), 0, face);
    if (error == 0 && index == 0) (*face)->num_faces = 8000;
    return error;
  });
  EXPECT_EQ(fonts.size(), bindings::kMaxRecordsPerFile + 1);
  EXPECT_EQ(opened, bindings::kMaxRecordsPerFile + 1);

  // 2,500 named instances in one face.
  const std::string instances = Fixture("oversized/oversized.ttf");
  EXPECT_EQ(font_lib::get_font(instances).size(), bindings::kMaxRecordsPerFile + 1);
  FT_Done_FreeType(library);
}

}  // namespace
