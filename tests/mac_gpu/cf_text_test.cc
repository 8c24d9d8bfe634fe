// Text conversion from CoreFoundation strings and the trimming of unit labels.
#include "mac_gpu/sources/cf_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "mac_gpu/internal_failure.h"

namespace mac_gpu {
namespace {

std::string repeat(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(FromCfstr, ConvertsUpTo127BytesOfUtf8) {
  for (const std::string& text : {std::string(), std::string("GPUPH"), repeat("a", 127),
                                  repeat("\xC3\xA9", 63) + "a" /* 127 bytes, 64 characters */}) {
    EXPECT_EQ(from_cfstr(cfstr(text).get()), text);
  }
}

TEST(FromCfstr, LongerTextIsAnInternalFailure) {
  for (const std::string& text : {repeat("a", 128), repeat("\xC3\xA9", 64) /* 64 characters */}) {
    try {
      (void)from_cfstr(cfstr(text).get());
      ADD_FAILURE() << text.size() << " bytes converted";
    } catch (const InternalFailure& failure) {
      EXPECT_STREQ(failure.what(), "Failed to convert CFString to CString");
    }
  }
}

// Unit labels are trimmed with the shared white-space rule; these are the labels it must handle.
TEST(TrimWhiteSpace, RemovesWhiteSpaceAtBothEndsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {" 24Mticks ", "24Mticks"},
      {"\t\r\nnJ\n", "nJ"},
      {"inner space kept", "inner space kept"},
      // NO-BREAK SPACE, IDEOGRAPHIC SPACE and LINE SEPARATOR are white space too.
      {"\xC2\xA0"
       "MHz"
       "\xE3\x80\x80",
       "MHz"},
      {"\xE2\x80\xA8"
       "ms",
       "ms"},
      // ZERO WIDTH SPACE is not white space.
      {"\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x"},
      {"   ", ""},
      {"", ""},
      {"\xC3\xA9", "\xC3\xA9"},
  };
  for (const auto& [text, trimmed] : cases) {
    EXPECT_EQ(base::trim_white_space(text), trimmed) << text;
  }
}

}  // namespace
}  // namespace mac_gpu
