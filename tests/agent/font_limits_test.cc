// What one font file may put into the catalogue: the limits alone, and an oversized font file on
// its way through the real agent and through the in-process fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "cache_file/font_limits.h"
#include "catalogue/catalogue.h"
#include "support/catalogue_env.h"
#include "support/log_capture.h"

namespace font_lib {
namespace {

using testing::CatalogueEnv;
using testing::LogCapture;

FontInfo face_with(std::size_t name_bytes, std::size_t axes = 0, std::size_t axis_name_bytes = 6) {
  FontInfo face;
  face.family = std::string(name_bytes, 'F');
  face.style = std::string(name_bytes, 'S');
  face.postscript = std::string(name_bytes, 'P');
  if (axes > 0) {
    auto& list = face.variation_axes.emplace();
    for (std::size_t i = 0; i < axes; ++i) list.push_back({"wght", std::string(axis_name_bytes, 'A'), 400, 100, 900, 400, false});
  }
  return face;
}

TEST(FontLimits, FirstLimitAFileGoesOver) {
  const struct {
    const char* what;
    std::vector<FontInfo> faces;
    FontLimit expected;
  } cases[] = {
      {"a large real family", std::vector<FontInfo>(400, face_with(40, 16)), FontLimit::none},
      {"every limit reached, none passed",
       [] {
         std::vector<FontInfo> faces(kMaxFacesPerFile - 1, face_with(8));
         faces.push_back(face_with(kMaxNameBytes, 1, kMaxNameBytes));
         return faces;
       }(),
       FontLimit::none},
      {"one face too many", std::vector<FontInfo>(kMaxFacesPerFile + 1, face_with(8)), FontLimit::faces},
      {"a family one byte too long", {face_with(8), face_with(kMaxNameBytes + 1)}, FontLimit::name_bytes},
      {"an axis name one byte too long", {face_with(8, 2, kMaxNameBytes + 1)}, FontLimit::name_bytes},
      // Near the limit by the quick reckoning, below it once written.
      {"three megabytes of names", std::vector<FontInfo>(1000, face_with(1000)), FontLimit::none},
      {"six megabytes of names", std::vector<FontInfo>(kMaxFacesPerFile, face_with(1000)), FontLimit::json_bytes},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exceeded_font_limit("/fonts/a.ttf", c.faces), c.expected) << c.what;
  }
}

// 2,500 named instances whose style and PostScript names are 3,000 bytes each: through the real
// agent and, with no agent at hand, in this process. Either way the file counts as one without
// faces, is stamped, and a warning names it; the other file is collected as usual.
TEST(FontLimits, OversizedFontIsAFailedFile) {
  for (const bool with_agent : {true, false}) {
    CatalogueEnv env;
    if (with_agent) env.use_real_agent();
    const std::string oversized = env.add_fixture("oversized/oversized.ttf", "oversized.ttf");
    const std::string normal = env.add_fixture("variable.ttf");
    LogCapture capture;
    Catalogue cache;
    cache.cache_fonts({oversized, normal});

    EXPECT_EQ(cache.fonts.count(oversized), 0U) << with_agent;
    EXPECT_EQ(cache.fonts.count(normal), 1U) << with_agent;
    EXPECT_EQ(cache.fonts_cached_at.count(oversized), 1U) << with_agent;
    EXPECT_EQ(cache.fonts_cached_at.count(normal), 1U) << with_agent;
    std::vector<std::string> warnings;
    for (const auto& record : capture.records()) {
      if (record.level == spdlog::level::warn && record.text.find("oversized.ttf") != std::string::npos) {
        warnings.push_back(record.text);
      }
    }
    // In this process the catalogue says so; the agent says so itself, and the catalogue passes
    // its word on.
    ASSERT_EQ(warnings.size(), 1U) << with_agent;
    EXPECT_EQ(warnings[0], std::string(with_agent ? "[fonts] font agent: " : "[fonts] ") +
                               "font file left out of the catalogue, it has more than 2000 faces: " +
                               base::quoted(oversized));
  }
}

}  // namespace
}  // namespace font_lib
