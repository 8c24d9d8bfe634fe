/*
 * Checks render() for each AppLinkError kind against fixed strings: the kind's name, then its
 * value in parentheses.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "link_relay/app_link_error.h"

namespace {

using link_relay::AppLinkError;
using link_relay::render;

TEST(AppLinkErrorRendering, NamesTheKindAndItsValue) {
  const struct {
    AppLinkError error;
    const char* rendering;
  } cases[] = {
      {{AppLinkError::InvalidUrlParameter{url::ParseError::RelativeUrlWithoutBase}},
       "InvalidUrlParameter(RelativeUrlWithoutBase)"},
      {{AppLinkError::InvalidUrlParameter{url::ParseError::IdnaError}}, "InvalidUrlParameter(IdnaError)"},
      {{AppLinkError::InvalidAppConfiguration{"missing protocol"}}, R"(InvalidAppConfiguration("missing protocol"))"},
      {{AppLinkError::InvalidAppConfiguration{"bad URL: vexlo://a\"b\\c\nd\te\x01"}},
       R"(InvalidAppConfiguration("bad URL: vexlo://a\"b\\c\nd\te\u{1}"))"},
      {{AppLinkError::InvalidAppConfiguration{std::string("bad protocol: vex") + '\0' + "lo\x7f"}},
       R"(InvalidAppConfiguration("bad protocol: vex\u{0}lo\u{7f}"))"},
      {{AppLinkError::AppNotFound{}}, "AppNotFound"},
      {{AppLinkError::AppSpawnFailed{std::error_code(ENOENT, std::generic_category())}},
       R"(AppSpawnFailed(2, generic, "No such file or directory"))"},
      {{AppLinkError::AppSpawnFailed{std::error_code(EACCES, std::generic_category())}},
       R"(AppSpawnFailed(13, generic, "Permission denied"))"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.error), c.rendering);
}

}  // namespace
