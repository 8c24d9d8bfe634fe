// Linux stand-in for CoreText: descriptors, fonts made from them, and the attribute constants.
#include <CoreText/CTFont.h>
#include <CoreText/CTFontDescriptor.h>
#include <CoreText/StandInRegistry.h>

#include "object.h"

const CFStringRef kCTFontURLAttribute = CFSTR("CTFontURL");
const CFStringRef kCTFontNameAttribute = CFSTR("CTFontPostScriptName");
const CFStringRef kCTFontFamilyNameAttribute = CFSTR("CTFontFamilyName");
const CFStringRef kCTFontStyleNameAttribute = CFSTR("CTFontStyleName");
const CFStringRef kCTFontTraitsAttribute = CFSTR("CTFontTraits");
const CFStringRef kCTFontVariationAttribute = CFSTR("CTFontVariation");
const CFStringRef kCTFontWeightTrait = CFSTR("CTFontWeightTrait");
const CFStringRef kCTFontWidthTrait = CFSTR("CTFontWidthTrait");
const CFStringRef kCTFontSlantTrait = CFSTR("CTFontSlantTrait");
const CFStringRef kCTFontVariationAxisIdentifierKey = CFSTR("CTFontVariationAxisIdentifier");
const CFStringRef kCTFontVariationAxisNameKey = CFSTR("CTFontVariationAxisName");
const CFStringRef kCTFontVariationAxisMinimumValueKey = CFSTR("CTFontVariationAxisMinimumValue");
const CFStringRef kCTFontVariationAxisMaximumValueKey = CFSTR("CTFontVariationAxisMaximumValue");
const CFStringRef kCTFontVariationAxisDefaultValueKey = CFSTR("CTFontVariationAxisDefaultValue");

namespace cf_standin {
namespace {

// Holds a claim on each non-null member.
struct DescriptorObject final : Object {
  static constexpr CFTypeID kTypeID = kFontDescriptorTypeID;
  // Retains both, so the caller may release its own references after creation; either may be NULL.
  // Equals is not overridden, so descriptors compare by identity.
  DescriptorObject(CFDictionaryRef attribute_dictionary, CFArrayRef axes)
      : Object(kTypeID), attributes(attribute_dictionary), variation_axes(axes) {
    if (attributes != nullptr) CFRetain(attributes);
    if (variation_axes != nullptr) CFRetain(variation_axes);
  }
  ~DescriptorObject() override {
    if (attributes != nullptr) CFRelease(attributes);
    if (variation_axes != nullptr) CFRelease(variation_axes);
  }
  CFDictionaryRef attributes;
  CFArrayRef variation_axes;
};

// Keeps only a retained descriptor. Size and matrix are not stored, so the font's axes come
// entirely from the descriptor.
struct FontObject final : Object {
  static constexpr CFTypeID kTypeID = kFontTypeID;
  explicit FontObject(CTFontDescriptorRef font_descriptor)
      : Object(kTypeID), descriptor(font_descriptor) {
    CFRetain(descriptor);
  }
  ~FontObject() override { CFRelease(descriptor); }
  CTFontDescriptorRef descriptor;
};

}  // namespace
}  // namespace cf_standin

using cf_standin::As;
using cf_standin::DescriptorObject;
using cf_standin::FontObject;

CFTypeID CTFontDescriptorGetTypeID() { return cf_standin::kFontDescriptorTypeID; }

CTFontDescriptorRef CTFontDescriptorCreateWithAttributes(CFDictionaryRef attributes) {
  // Descriptors made here carry no axes, so their fonts report none; only CreateDescriptor can
  // supply axes.
  return coretext_standin::CreateDescriptor(attributes, nullptr);
}

CFTypeRef CTFontDescriptorCopyAttribute(CTFontDescriptorRef descriptor, CFStringRef attribute) {
  const DescriptorObject& object = As<DescriptorObject>(descriptor);
  // A descriptor created without attributes answers NULL for every key.
  if (object.attributes == nullptr) return nullptr;
  CFTypeRef value = CFDictionaryGetValue(object.attributes, attribute);
  // The value gets its own claim for the caller, so it outlives the descriptor. A missing key
  // gives NULL.
  return value != nullptr ? CFRetain(value) : nullptr;
}

CFTypeID CTFontGetTypeID() { return cf_standin::kFontTypeID; }

CTFontRef CTFontCreateWithFontDescriptor(CTFontDescriptorRef descriptor, CGFloat /*size*/,
                                         const CGAffineTransform* /*matrix*/) {
  // A NULL descriptor gives NULL rather than a fault.
  if (descriptor == nullptr) return nullptr;
  // Called only to fault on a reference of another type before a font is made.
  As<DescriptorObject>(descriptor);
  return cf_standin::ToRef<CTFontRef>(new FontObject(descriptor));
}

CFArrayRef CTFontCopyVariationAxes(CTFontRef font) {
  // Faults if `font` is NULL or not a font.
  const auto& descriptor = As<DescriptorObject>(As<FontObject>(font).descriptor);
  CFArrayRef axes = descriptor.variation_axes;
  // An empty axes array counts as none and gives NULL, as a font without axes does.
  if (axes == nullptr || CFArrayGetCount(axes) == 0) return nullptr;
  // Returns the descriptor's own array with an extra claim rather than a copy; the caller releases
  // it.
  return static_cast<CFArrayRef>(CFRetain(axes));
}

namespace coretext_standin {

CTFontDescriptorRef CreateDescriptor(CFDictionaryRef attributes, CFArrayRef variation_axes) {
  // The new descriptor starts with one claim, owned by the caller.
  return cf_standin::ToRef<CTFontDescriptorRef>(new DescriptorObject(attributes, variation_axes));
}

}  // namespace coretext_standin
