/*
 * Reads per-face metadata of one font file through CoreText. The file's URL yields an array of
 * descriptors, and each one becomes a record from its PostScript name, path, family, style and
 * traits dictionary. When a face carries variation settings, its axis coordinates then override
 * the classes taken from the traits. Objects that are copied or created are held in AutoCFRelease,
 * while values fetched with Get calls are borrowed and only type-checked.
 */
#include "parsing/coretext_reader.h"

#include <AutoCFRelease.h>
#include <CFStringText.h>
#include <CoreText/CoreText.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "base/narrow_to_float.h"
#include "parsing/axis_values.h"
#include "parsing/enumeration.h"

namespace bindings {
namespace {

template <typename Ref>
Ref AsType(CFTypeRef value, CFTypeID type) {
  // Checking the type ID before the cast makes a value of an unexpected type read as absent, the
  // same as null.
  return value != nullptr && CFGetTypeID(value) == type ? static_cast<Ref>(value) : nullptr;
}

CFStringRef AsString(CFTypeRef value) { return AsType<CFStringRef>(value, CFStringGetTypeID()); }
CFNumberRef AsNumber(CFTypeRef value) { return AsType<CFNumberRef>(value, CFNumberGetTypeID()); }
CFDictionaryRef AsDictionary(CFTypeRef value) {
  return AsType<CFDictionaryRef>(value, CFDictionaryGetTypeID());
}

// The value of a floating-point CFNumber; integers count as missing, like absent values.
std::optional<double> FloatValue(CFTypeRef value) {
  const CFNumberRef number = AsNumber(value);
  // An integer-typed number fails CFNumberIsFloatType, so a trait stored that way leaves the
  // default class in place.
  if (number == nullptr || !CFNumberIsFloatType(number)) return std::nullopt;
  double result = 0;
  CFNumberGetValue(number, kCFNumberFloat64Type, &result);
  return result;
}

std::optional<double> FloatInDictionary(CFDictionaryRef dictionary, CFTypeRef key) {
  const void* value = nullptr;
  if (dictionary == nullptr || !CFDictionaryGetValueIfPresent(dictionary, key, &value)) {
    return std::nullopt;
  }
  return FloatValue(value);
}

// CoreText's weight trait runs from -1 (thinnest) to 1 (heaviest), 0 being regular.
std::int32_t WeightFromTrait(double trait) {
  // Heavy thresholds are tried first, then light ones; for example 0.45 gives 700, -0.5 gives 300,
  // and anything strictly between -0.4 and 0.23 gives 400.
  if (trait >= 0.62) return 900;
  if (trait >= 0.5) return 800;
  if (trait >= 0.4) return 700;
  if (trait >= 0.3) return 600;
  if (trait >= 0.23) return 500;
  if (trait <= -0.8) return 100;
  if (trait <= -0.6) return 200;
  if (trait <= -0.4) return 300;
  return 400;
}

// The width trait runs from -1 (most condensed) to 1 (most expanded), spread over nine classes.
std::int32_t WidthClassFromTrait(double trait) {
  // Maps -1..1 onto 0..9, and the class is one more than the whole part of w, capped at 9. For
  // example, 0 gives w = 4.5 and class 5, -1 gives class 1, and 1 or NaN gives 9.
  const double w = (trait + 1) * 0.5 * 9;
  for (std::int32_t width_class = 1; width_class < 9; ++width_class) {
    if (w < width_class) return width_class;
  }
  return 9;
}

struct Classes {
  std::int32_t weight = 400;
  std::int32_t width = 5;
  bool italic = false;
};

Classes ClassesFromTraits(CFDictionaryRef traits) {
  Classes classes;
  if (const auto weight = FloatInDictionary(traits, kCTFontWeightTrait)) {
    classes.weight = WeightFromTrait(*weight);
  }
  if (const auto width = FloatInDictionary(traits, kCTFontWidthTrait)) {
    classes.width = WidthClassFromTrait(*width);
  }
  // Any non-zero slant of either sign counts as italic.
  if (const auto slant = FloatInDictionary(traits, kCTFontSlantTrait)) classes.italic = *slant != 0;
  return classes;
}

std::string TagText(std::uint32_t tag) {
  return {static_cast<char>((tag >> 24) & 0xFF), static_cast<char>((tag >> 16) & 0xFF),
          static_cast<char>((tag >> 8) & 0xFF), static_cast<char>(tag & 0xFF)};
}

double StoredValue(std::optional<double> value) {
  // A missing value stores 0; a present one goes through base::narrow_to_float and back, so the
  // numbers are already float values here.
  return static_cast<double>(base::narrow_to_float(value.value_or(0)));
}

// The descriptor's axes with its own settings; empty when the font has no axes or the descriptor
// no settings (a face that is not a named instance).
std::vector<FontVariationAxis> VariationAxes(CTFontDescriptorRef descriptor, Classes& classes) {
  std::vector<FontVariationAxis> axes;
  // The axis list is asked of a font object made from the descriptor; the size argument plays no
  // part in what is read.
  const AutoCFRelease<CTFontRef> font(CTFontCreateWithFontDescriptor(descriptor, 0, nullptr));
  if (!font) return axes;
  const AutoCFRelease<CFArrayRef> font_axes(CTFontCopyVariationAxes(font.get()));
  if (!font_axes || CFArrayGetCount(font_axes.get()) == 0) return axes;
  const AutoCFRelease<CFTypeRef> settings_value(
      CTFontDescriptorCopyAttribute(descriptor, kCTFontVariationAttribute));
  const CFDictionaryRef settings = AsDictionary(settings_value.get());
  // Without a settings dictionary no axis is recorded, so the classes keep their trait values.
  if (settings == nullptr) return axes;

  const CFIndex count = CFArrayGetCount(font_axes.get());
  for (CFIndex i = 0; i < count; ++i) {
    const CFDictionaryRef axis = AsDictionary(CFArrayGetValueAtIndex(font_axes.get(), i));
    if (axis == nullptr) continue;
    // The identifier is a number holding the packed tag, and it is also the key into the settings
    // dictionary.
    const CFNumberRef identifier = AsNumber(CFDictionaryGetValue(axis, kCTFontVariationAxisIdentifierKey));
    if (identifier == nullptr) continue;
    std::int32_t tag = 0;
    CFNumberGetValue(identifier, kCFNumberSInt32Type, &tag);

    FontVariationAxis& out = axes.emplace_back();
    out.tag = TagText(static_cast<std::uint32_t>(tag));
    const std::optional<double> axis_default = FloatInDictionary(axis, kCTFontVariationAxisDefaultValueKey);
    // The descriptor's own setting wins, and an axis it does not set takes the axis default. A
    // setting that is present but not a floating-point number gives 0, not the default.
    out.value = StoredValue(CFDictionaryContainsKey(settings, identifier)
                                ? FloatValue(CFDictionaryGetValue(settings, identifier))
                                : axis_default);
    out.name = GetCStringFromDictionary(axis, kCTFontVariationAxisNameKey);
    out.min = StoredValue(FloatInDictionary(axis, kCTFontVariationAxisMinimumValueKey));
    out.max = StoredValue(FloatInDictionary(axis, kCTFontVariationAxisMaximumValueKey));
    out.default_value = StoredValue(axis_default);
    out.hidden = false;
    // Axis coordinates override the trait classes, and a tag that appears twice is decided by its
    // later axis. For example, wdth 75 gives class 3 and wght 350.7 gives 350.
    if (out.tag == "wght") classes.weight = TruncateToInt32(out.value);
    if (out.tag == "wdth") classes.width = WidthClassFromPercent(out.value);
    if (out.tag == "slnt") classes.italic = out.value != 0;
  }
  return axes;
}

std::optional<Font> ReadDescriptor(CTFontDescriptorRef descriptor) {
  const AutoCFRelease<CFTypeRef> postscript_value(
      CTFontDescriptorCopyAttribute(descriptor, kCTFontNameAttribute));
  const CFStringRef postscript = AsString(postscript_value.get());
  // Names starting with a dot are the system's private faces, hidden from font menus.
  if (postscript == nullptr || CFStringHasPrefix(postscript, CFSTR("."))) return std::nullopt;

  // The path as the system gives it back for this face, which need not be the one asked for.
  const AutoCFRelease<CFTypeRef> url_value(
      CTFontDescriptorCopyAttribute(descriptor, kCTFontURLAttribute));
  const auto url = AsType<CFURLRef>(url_value.get(), CFURLGetTypeID());
  const AutoCFRelease<CFStringRef> path(
      url != nullptr ? CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle) : nullptr);
  const AutoCFRelease<CFTypeRef> family(
      CTFontDescriptorCopyAttribute(descriptor, kCTFontFamilyNameAttribute));
  const AutoCFRelease<CFTypeRef> style(
      CTFontDescriptorCopyAttribute(descriptor, kCTFontStyleNameAttribute));
  const AutoCFRelease<CFTypeRef> traits(
      CTFontDescriptorCopyAttribute(descriptor, kCTFontTraitsAttribute));

  // Traits are read first so that VariationAxes, called next, can overwrite them with axis
  // coordinates.
  Classes classes = ClassesFromTraits(AsDictionary(traits.get()));
  std::vector<FontVariationAxis> axes = VariationAxes(descriptor, classes);
  // A path that could not be made, or a family or style that is not a string, drops only this
  // face.
  if (!path || AsString(family.get()) == nullptr || AsString(style.get()) == nullptr) {
    return std::nullopt;
  }
  Font font;
  // ToString gives "" for text it cannot convert or that needs 4096 bytes or more, so such a text
  // is stored empty rather than dropping the face.
  font.path = ToString(path.get());
  font.postscript = ToString(postscript);
  font.family = ToString(AsString(family.get()));
  font.style = ToString(AsString(style.get()));
  font.weight = classes.weight;
  font.stretch = classes.width;
  font.italic = classes.italic;
  font.variation_axes = std::move(axes);
  return font;
}

}  // namespace

std::vector<Font> ParseFontsFromPathOS(const std::string& path) {
  std::vector<Font> fonts;
  const AutoCFRelease<CFStringRef> path_string(
      CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8));
  if (!path_string) return fonts;
  const AutoCFRelease<CFURLRef> url(CFURLCreateWithFileSystemPath(
      kCFAllocatorDefault, path_string.get(), kCFURLPOSIXPathStyle, false));
  if (!url) return fonts;
  // If CoreText returns no array for the URL, the result is empty.
  const AutoCFRelease<CFArrayRef> descriptors(CTFontManagerCreateFontDescriptorsFromURL(url.get()));
  if (!descriptors) return fonts;

  const CFIndex count = CFArrayGetCount(descriptors.get());
  for (CFIndex i = 0; i < count; ++i) {
    const auto descriptor = AsType<CTFontDescriptorRef>(CFArrayGetValueAtIndex(descriptors.get(), i),
                                                        CTFontDescriptorGetTypeID());
    // A non-descriptor entry is skipped; a descriptor that fails drops only itself, and the rest
    // keep their order.
    if (descriptor == nullptr) continue;
    if (std::optional<Font> font = ReadDescriptor(descriptor)) fonts.push_back(std::move(*font));
  }
  return fonts;
}

std::string GetCStringFromDictionary(CFDictionaryRef dictionary, CFStringRef key) {
  if (dictionary == nullptr || key == nullptr) return {};
  const CFStringRef string = AsString(CFDictionaryGetValue(dictionary, key));
  if (string == nullptr) return {};
  return UTF8FromCFString(string).value_or(std::string());
}

}  // namespace bindings
