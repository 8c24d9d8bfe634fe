// The CoreFoundation stand-in's behaviours that the parsing code relies on, and AutoCFRelease.
#include <AutoCFRelease.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "cf_builders.h"

namespace {

// Each claim on the string is one retain count. A guard built from a CFRetain result adds a claim
// that ends with its scope. Moving a guard hands its claim on, and release() hands it back to the
// caller, who must then call CFRelease.
TEST(AutoCFRelease, OwnsOneClaimAndGivesItUpOnRelease) {
  AutoCFRelease<CFStringRef> owner = cf_builders::String("Acme");
  ASSERT_TRUE(owner);
  CFStringRef raw = owner.get();
  {
    // A borrowed reference that must outlive its owner is retained first.
    const AutoCFRelease<CFStringRef> second(static_cast<CFStringRef>(CFRetain(raw)));
    EXPECT_EQ(CFGetRetainCount(raw), 2);
  }
  // Leaving the scope gave up only the second claim, so the count is back to one.
  EXPECT_EQ(CFGetRetainCount(raw), 1);

  AutoCFRelease<CFStringRef> moved = std::move(owner);
  EXPECT_FALSE(owner);  // a moved-from guard is empty
  CFStringRef given_up = moved.release();
  EXPECT_FALSE(moved);
  EXPECT_EQ(CFGetRetainCount(given_up), 1);
  CFRelease(given_up);

  // Empty guards end without calling CFRelease(NULL), which is a fault.
  const AutoCFRelease<CFArrayRef> empty(nullptr);
}

TEST(CoreFoundationStandInDeathTest, ReleasingNullIsAFault) {
  // The regular expression is matched against the dying process's standard error, which is why the
  // parentheses are escaped.
  EXPECT_DEATH(CFRelease(nullptr), "CFRelease\\(NULL\\)");
}

TEST(CoreFoundationStandIn, StringsCountUtf16UnitsAndRejectBadBytes) {
  const auto text = cf_builders::String("\xC3\xA9\xF0\x9F\x98\x80");  // é and an emoji
  ASSERT_TRUE(text);
  // The length counts UTF-16 units: the two-byte character is one unit and the four-byte one a
  // surrogate pair of two, giving 3.
  EXPECT_EQ(CFStringGetLength(text.get()), 3);
  // The bound allows three UTF-8 bytes per UTF-16 unit: 3 units times 3 is 9.
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(3, kCFStringEncodingUTF8), 9);
  // The text takes six UTF-8 bytes, so 7 fits it with its NUL and 6 does not.
  char buffer[7];
  EXPECT_TRUE(CFStringGetCString(text.get(), buffer, 7, kCFStringEncodingUTF8));
  EXPECT_FALSE(CFStringGetCString(text.get(), buffer, 6, kCFStringEncodingUTF8));  // no room for NUL
  // A lead byte with nothing after it is not well-formed UTF-8, so the builder gives an empty
  // guard.
  EXPECT_FALSE(cf_builders::String("Caf\xE9"));
  EXPECT_TRUE(CFStringHasPrefix(cf_builders::String(".SFNS").get(), CFSTR(".")));
  // Equal CFSTR literals are compared as pointers here, so they must yield the same object.
  EXPECT_EQ(CFSTR("Acme"), CFSTR("Acme"));
}

TEST(CoreFoundationStandIn, NumbersConvertWithLossReported) {
  const auto fraction = cf_builders::Float(-1.5);
  std::int32_t integer = 0;
  // Converting -1.5 to a 32-bit integer returns false to report the loss, yet it still stores the
  // value truncated toward zero, -1.
  EXPECT_FALSE(CFNumberGetValue(fraction.get(), kCFNumberSInt32Type, &integer));
  EXPECT_EQ(integer, -1);
  EXPECT_TRUE(CFNumberIsFloatType(fraction.get()));

  const auto seven = cf_builders::Int(7);
  double value = 0;
  // Seven converts to a double exactly, so the call returns true.
  EXPECT_TRUE(CFNumberGetValue(seven.get(), kCFNumberFloat64Type, &value));
  EXPECT_EQ(value, 7.0);
  EXPECT_FALSE(CFNumberIsFloatType(seven.get()));
}

TEST(CoreFoundationStandIn, DictionaryKeysCompareByValue) {
  const auto key = cf_builders::Int(0x77676874);
  const auto same_value = cf_builders::Float(0x77676874);
  const auto value = cf_builders::Float(650);
  const auto dictionary = cf_builders::Dictionary({{key.get(), value.get()}});
  // Keys match by numeric value across number types, so a float equal to the integer key finds its
  // entry.
  EXPECT_TRUE(CFDictionaryContainsKey(dictionary.get(), same_value.get()));
  EXPECT_EQ(CFDictionaryGetValue(dictionary.get(), same_value.get()), value.get());
  EXPECT_FALSE(CFDictionaryContainsKey(dictionary.get(), cf_builders::Int(1).get()));
  const void* found = nullptr;
  // The stored value pointer comes back through the out parameter.
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(dictionary.get(), key.get(), &found));
  EXPECT_EQ(found, value.get());
}

}  // namespace
