#include "catalogue/font_collect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "catalogue/mac_font_files.h"
#include "support/temp_home.h"

namespace font_lib {
namespace {

namespace fs = std::filesystem;
using testing::TempHome;

constexpr uid_t OTHER_USER = 65534;

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "not really a font";
}

// Layout under one temporary root:
//   a/           the home folder, owned by another user so that ownership never decides
//   a/Library/Fonts/in.ttf
//   ab/out.ttf   sibling folder whose name starts with the home folder's
//   link-home -> a
class UserInstalledRule : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the home folder another owner";
    root_ = fs::path(scratch_.path());
    home_ = root_ / "a";
    fs::create_directories(home_);
    touch(home_ / "Library/Fonts/in.ttf");
    touch(root_ / "ab/out.ttf");
    ASSERT_EQ(::chown(home_.c_str(), OTHER_USER, OTHER_USER), 0);
    ::setenv("HOME", home_.c_str(), 1);
  }

  TempHome scratch_;  // restores HOME and removes everything afterwards
  fs::path root_;
  fs::path home_;
};

TEST_F(UserInstalledRule, WholeComponentsOfCanonicalPaths) {
  fs::create_symlink(home_ / "Library/Fonts/in.ttf", root_ / "ab/link-in.ttf");
  fs::create_symlink(root_ / "ab/out.ttf", home_ / "link-out.ttf");
  fs::create_directories(home_ / "sub");
  const struct {
    fs::path path;
    bool user_installed;
  } cases[] = {
      {home_ / "Library/Fonts/in.ttf", true},
      {home_ / "Library/../Library/Fonts/./in.ttf", true},
      {root_ / "ab/out.ttf", false},             // "a" does not contain "ab/..."
      {root_ / "ab/link-in.ttf", true},          // from outside into the home folder
      {home_ / "link-out.ttf", false},           // from the home folder to outside
      {home_ / "sub/../../ab/out.ttf", false},
      {home_ / "missing.ttf", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_user_installed(c.path), c.user_installed) << c.path;

  // The home folder itself may be reached through a link.
  fs::create_directory_symlink(home_, root_ / "link-home");
  ::setenv("HOME", (root_ / "link-home").c_str(), 1);
  EXPECT_TRUE(is_user_installed(home_ / "Library/Fonts/in.ttf"));
  EXPECT_FALSE(is_user_installed(root_ / "ab/out.ttf"));
}

TEST_F(UserInstalledRule, OutsideFilesCountWhenOwnedByTheHomeFoldersOwner) {
  EXPECT_FALSE(fonts_mac::is_file_owned_by_user(root_ / "ab/out.ttf"));
  ASSERT_EQ(::chown((root_ / "ab/out.ttf").c_str(), OTHER_USER, OTHER_USER), 0);
  EXPECT_TRUE(fonts_mac::is_file_owned_by_user(root_ / "ab/out.ttf"));
  EXPECT_TRUE(is_user_installed(root_ / "ab/out.ttf"));
  ::unsetenv("HOME");  // the user database now names root's home, whose owner is root
  EXPECT_FALSE(fonts_mac::is_file_owned_by_user(root_ / "ab/out.ttf"));
}

TEST(FontConversion, CopiesFieldsAndStampsTheFile) {
  TempHome home;
  const std::string path = home.path() + "/Fonts/V.ttf";
  touch(path);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);

  Font font;
  font.path = path;
  font.postscript = "V-Bold";
  font.family = "V";
  font.style = "Bold";
  font.weight = 1000;
  font.stretch = 3;
  font.italic = true;
  const FontInfo plain = font_to_font_info(font);
  EXPECT_EQ(plain, (FontInfo{"V", "Bold", "V-Bold", 1000, 3, true, std::nullopt,
                             static_cast<std::int64_t>(status.st_ctim.tv_sec), true}));

  font.variation_axes = {{"wght", "Weight", 700, 100, 900, 400, false},
                         {"HIDN", "Hidden", 0.1F, 0, 1, 0.5F, true}};
  const FontInfo variable = font_to_font_info(font);
  EXPECT_EQ(variable.variation_axes,
            (std::vector<FontVariationAxisInfo>{{"wght", "Weight", 700, 100, 900, 400, false},
                                                {"HIDN", "Hidden", 0.1F, 0, 1, 0.5F, true}}));

  font.path = home.path() + "/missing.ttf";
  EXPECT_EQ(font_to_font_info(font).modified_at, 0);
  EXPECT_EQ(status_change_time(font.path), 0);
  EXPECT_TRUE(get_font_infos_for_font(font.path).empty());
  EXPECT_TRUE(get_font_infos_for_font(path).empty());  // exists, but is no font
}

}  // namespace
}  // namespace font_lib
