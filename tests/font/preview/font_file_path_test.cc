// Finding a readable file for a catalogue path (the five-three outline-file name and the
// resource-fork candidates), and how the font size is written for the agent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "agent_protocol/agent_protocol.h"
#include "catalogue/font_preview.h"
#include "catalogue/mac_font_files.h"
#include "support/files.h"
#include "support/temp_home.h"

namespace font_lib {
namespace {

namespace fs = std::filesystem;
using agent_protocol::font_size_argument;
using fonts_mac::abbreviate_postscript_name;
using fonts_mac::font_file_candidates;
using fonts_mac::get_corrected_font_file_path;

TEST(FontFilePath, AbbreviatesFiveThree) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Helvetica-BoldOblique", "HelveBolObl"},
      {"Times-Roman", "TimesRom"},
      {"myFont-Regular", "myFonReg"},
      {"Courier", "Couri"},
      {"Font_Name2-Bold", "Font_NamBol"},  // the underscore counts as a character of its word
      {"AB-CDEFG", "ABCDEFG"},             // each capital starts a word
      {"Abc 12345678.Xyzw", "Abc12Xyz"},
      {"Ünïcode-Straße", "ÜnïcoStr"},   // letters in the Unicode sense, but only A to Z start words
      {"Ab\xff""cdefg", "Abcde"},       // an ill-formed byte is dropped
      {"-.,/", ""},
      {"", ""},
  };
  for (const auto& [name, abbreviation] : cases) EXPECT_EQ(abbreviate_postscript_name(name), abbreviation) << name;
}

TEST(FontFilePath, CandidatesInOrder) {
  struct Case {
    std::string path;
    std::optional<std::string> postscript;
    std::vector<std::string> candidates;
  };
  const std::string fork = "/..namedfork/rsrc";
  const std::vector<Case> cases{
      {"/Library/Fonts/Helvetica", "Helvetica-BoldOblique",
       {"/Library/Fonts/Helvetica", "/Library/Fonts/HelveBolObl" + fork, "/Library/Fonts/Helvetica" + fork}},
      // No name, or an empty one: only the file's own fork.
      {"/Library/Fonts/Helvetica", std::nullopt, {"/Library/Fonts/Helvetica", "/Library/Fonts/Helvetica" + fork}},
      {"/Library/Fonts/Helvetica", "", {"/Library/Fonts/Helvetica", "/Library/Fonts/Helvetica" + fork}},
      // A name of punctuation only would name the folder's own fork.
      {"/Library/Fonts/Helvetica", "--", {"/Library/Fonts/Helvetica", "/Library/Fonts/Helvetica" + fork}},
      {"/Helvetica", "Times-Roman", {"/Helvetica", "/TimesRom" + fork, "/Helvetica" + fork}},
      {"Helvetica", "Times-Roman", {"Helvetica", "TimesRom" + fork, "Helvetica" + fork}},
      // A name but no folder: nothing else is tried.
      {"/", "Times-Roman", {"/"}},
      {"", "Times-Roman", {""}},
      {"", std::nullopt, {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(font_file_candidates(c.path, c.postscript), c.candidates)
        << c.path << " " << c.postscript.value_or("(absent)");
  }
}

// Linux has no resource forks, but a folder named like the fork path stands in for one.
TEST(FontFilePath, FirstCandidateWithDataWins) {
  testing::TempHome scratch;
  const fs::path folder = scratch.path();
  const std::string empty = (folder / "Helvetica").string();
  testing::write_text(empty, "");
  const std::string full = (folder / "Vox.ttf").string();
  testing::write_text(full, "data");
  fs::create_symlink(full, folder / "link.ttf");

  EXPECT_EQ(get_corrected_font_file_path(full, "Helvetica-BoldOblique"), full);
  EXPECT_EQ(get_corrected_font_file_path((folder / "link.ttf").string(), std::nullopt),
            (folder / "link.ttf").string());
  EXPECT_EQ(get_corrected_font_file_path(empty, "Helvetica-BoldOblique"), std::nullopt);
  EXPECT_EQ(get_corrected_font_file_path((folder / "missing.ttf").string(), "Helvetica-BoldOblique"),
            std::nullopt);

  const fs::path outline_fork = folder / "HelveBolObl/..namedfork/rsrc";
  testing::write_text(outline_fork, "");
  EXPECT_EQ(get_corrected_font_file_path(empty, "Helvetica-BoldOblique"), std::nullopt);
  testing::write_text(outline_fork, "outline data");
  EXPECT_EQ(get_corrected_font_file_path(empty, "Helvetica-BoldOblique"), outline_fork.string());
  EXPECT_EQ(get_corrected_font_file_path(empty, ""), std::nullopt);
  EXPECT_EQ(get_corrected_font_file_path(empty, std::nullopt), std::nullopt);
}

TEST(FontSizeArgument, ShortestDecimalWithoutExponent) {
  const std::vector<std::pair<float, std::string>> cases{
      {12.0F, "12"},
      {10.5F, "10.5"},
      {12.3F, "12.3"},
      {0.1F, "0.1"},
      {0.0F, "0"},
      {-0.0F, "-0"},
      {-7.25F, "-7.25"},
      {1e-7F, "0.0000001"},
      {1.5e-7F, "0.00000015"},
      {1e10F, "10000000000"},
      {16777216.0F, "16777216"},
      {3e38F, "3" + std::string(38, '0')},
      {std::numeric_limits<float>::denorm_min(), "0." + std::string(44, '0') + "1"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const auto& [size, text] : cases) {
    EXPECT_EQ(font_size_argument(size), text);
    if (std::isfinite(size)) {
      EXPECT_EQ(std::strtof(text.c_str(), nullptr), size) << text;
    }
  }
}

}  // namespace
}  // namespace font_lib
