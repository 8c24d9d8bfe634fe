// Our preview, rasterised by rsvg-convert, shows the same glyphs as HarfBuzz's own hb-view of the
// family name: both rasters are cropped to their ink, brought to one size and compared loosely.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "agent_client/child_process.h"
#include "fixtures.h"
#include "png_reader.h"
#include "support/temp_folder.h"
#include "text_tools/preview.h"

namespace text_tools_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

struct Crop {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
  [[nodiscard]] int width() const { return x1 - x0; }
  [[nodiscard]] int height() const { return y1 - y0; }
};

Crop InkBounds(const InkImage& image) {
  Crop crop{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) < 0.25f) continue;
      crop.x0 = std::min(crop.x0, x);
      crop.y0 = std::min(crop.y0, y);
      crop.x1 = std::max(crop.x1, x + 1);
      crop.y1 = std::max(crop.y1, y + 1);
    }
  }
  return crop;
}

// The crop averaged onto a width × height grid.
std::vector<float> Resample(const InkImage& image, const Crop& crop, int width, int height) {
  std::vector<float> grid(static_cast<std::size_t>(width * height), 0.0f);
  for (int gy = 0; gy < height; ++gy) {
    for (int gx = 0; gx < width; ++gx) {
      const int sx0 = crop.x0 + gx * crop.width() / width, sx1 = crop.x0 + (gx + 1) * crop.width() / width;
      const int sy0 = crop.y0 + gy * crop.height() / height, sy1 = crop.y0 + (gy + 1) * crop.height() / height;
      float sum = 0;
      int count = 0;
      for (int y = sy0; y < std::max(sy1, sy0 + 1); ++y) {
        for (int x = sx0; x < std::max(sx1, sx0 + 1); ++x) {
          sum += image.at(x, y);
          ++count;
        }
      }
      grid[static_cast<std::size_t>(gy * width + gx)] = sum / static_cast<float>(count);
    }
  }
  return grid;
}

struct Likeness {
  float aspect_ratio_difference = 1;  // relative
  float mean_difference = 1;          // of ink per grid cell
  float overlap = 0;                  // intersection over union of the cells that are mostly ink
};

Likeness Compare(const InkImage& a, const InkImage& b) {
  const Crop ca = InkBounds(a), cb = InkBounds(b);
  Likeness likeness;
  if (ca.width() <= 0 || cb.width() <= 0) return likeness;
  const float aspect_a = static_cast<float>(ca.width()) / static_cast<float>(ca.height());
  const float aspect_b = static_cast<float>(cb.width()) / static_cast<float>(cb.height());
  likeness.aspect_ratio_difference = std::fabs(aspect_a - aspect_b) / aspect_b;
  constexpr int kHeight = 24;
  const int width = std::max(1, static_cast<int>(std::lround(kHeight * aspect_b)));
  const std::vector<float> ga = Resample(a, ca, width, kHeight), gb = Resample(b, cb, width, kHeight);
  float difference = 0;
  int both = 0, either = 0;
  for (std::size_t i = 0; i < ga.size(); ++i) {
    difference += std::fabs(ga[i] - gb[i]);
    both += (ga[i] > 0.5f && gb[i] > 0.5f) ? 1 : 0;
    either += (ga[i] > 0.5f || gb[i] > 0.5f) ? 1 : 0;
  }
  likeness.mean_difference = difference / static_cast<float>(ga.size());
  likeness.overlap = either > 0 ? static_cast<float>(both) / static_cast<float>(either) : 0;
  return likeness;
}

class Raster : public ::testing::Test {
 protected:
  void SetUp() override {
    hb_view_ = FindOnPath("hb-view");
    rsvg_convert_ = FindOnPath("rsvg-convert");
    if (hb_view_.empty() || rsvg_convert_.empty()) GTEST_SKIP() << "hb-view or rsvg-convert is not installed";
    folder_.emplace("vexlo_raster");
  }

  // Our preview of the face, rasterised eight times its size.
  std::optional<InkImage> Ours(const std::string& font, const std::string& postscript) {
    const std::string svg = bindings::GenerateSVG(font, 12, postscript, "", "", "");
    if (svg.empty()) return std::nullopt;
    std::ofstream(folder_->path() / "ours.svg") << svg;
    const auto png = (folder_->path() / "ours.png").string();
    const auto run = font_lib::run_child({rsvg_convert_, "-z", "8", "-o", png, (folder_->path() / "ours.svg").string()},
                                         "", 60s);
    if (!run.exited_with(0)) return std::nullopt;
    return ReadPngInk(png);
  }

  std::optional<InkImage> HarfBuzzView(const std::string& font, const std::string& text) {
    const auto png = (folder_->path() / "theirs.png").string();
    const auto run = font_lib::run_child({hb_view_, "--font-file=" + font, "--font-size=96", "--margin=0",
                                          "--output-format=png", "--output-file=" + png, "--text=" + text},
                                         "", 60s);
    if (!run.exited_with(0)) return std::nullopt;
    return ReadPngInk(png);
  }

  void ExpectAlike(const std::string& font, const std::string& postscript, const std::string& family) {
    const auto ours = Ours(font, postscript);
    const auto theirs = HarfBuzzView(font, family);
    ASSERT_TRUE(ours && theirs) << font;
    const Likeness same = Compare(*ours, *theirs);
    EXPECT_LT(same.aspect_ratio_difference, 0.04f) << font;
    // Same text: about 0.03 and 0.9 here; the reversed text below: about 0.3 and 0.3 or less.
    EXPECT_LT(same.mean_difference, 0.08f) << font;
    EXPECT_GT(same.overlap, 0.75f) << font;
    // The same check tells another text apart: the family name with its letters reversed.
    const auto reversed = HarfBuzzView(font, std::string(family.rbegin(), family.rend()));
    ASSERT_TRUE(reversed);
    const Likeness other = Compare(*ours, *reversed);
    EXPECT_TRUE(other.mean_difference >= 0.08f || other.overlap <= 0.75f)
        << font << ": " << other.mean_difference << " " << other.overlap;
  }

  std::string hb_view_, rsvg_convert_;
  std::optional<font_lib::testing::TempFolder> folder_;
};

TEST_F(Raster, FixtureFaceLooksLikeHarfBuzzView) { ExpectAlike(Preview("vox.ttf"), "Vox-Regular", "Vox"); }

TEST_F(Raster, SystemFaceLooksLikeHarfBuzzView) {
  if (!Exists(kDejaVuSans)) GTEST_SKIP() << kDejaVuSans << " is not installed";
  ExpectAlike(kDejaVuSans, "DejaVuSans", "DejaVu Sans");
}

}  // namespace
}  // namespace text_tools_test
