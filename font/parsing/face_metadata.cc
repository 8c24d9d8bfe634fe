// ReportFontFaceMetadataFT: the names, classes and axes of one FreeType face or named instance.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "parsing/axis_values.h"
#include "parsing/freetype_reader.h"
#include "parsing/sfnt_name.h"

namespace bindings {
namespace {

// Frees, with std::free, the texts that FcSfntNameTranscode and FormatPostscriptName hand over, so
// that MallocedText owns them.
struct FreeDeleter {
  void operator()(char* text) const noexcept { std::free(text); }
};
using MallocedText = std::unique_ptr<char, FreeDeleter>;

struct NameCandidate {
  FT_UShort platform_id;
  FT_UShort language_id;
  FT_UInt name_id;
};

// The name records the lookups accept: US English on Windows, English on the Mac, and the
// Unicode platform's language 0.
constexpr NameCandidate Windows(FT_UInt name_id) {
  return {TT_PLATFORM_MICROSOFT, TT_MS_LANGID_ENGLISH_UNITED_STATES, name_id};
}
constexpr NameCandidate Mac(FT_UInt name_id) {
  return {TT_PLATFORM_MACINTOSH, TT_MAC_LANGID_ENGLISH, name_id};
}
constexpr NameCandidate Unicode(FT_UInt name_id) { return {TT_PLATFORM_APPLE_UNICODE, 0, name_id}; }

// The first candidate that decodes. Per candidate only the first record with its platform,
// language and name ID counts (the encoding is not compared); an empty or undecodable record
// fails that candidate.
std::optional<std::string> LookUpName(FT_Face face, std::initializer_list<NameCandidate> candidates) {
  // Candidates are tried in the order given, each against the whole name table; a record FreeType
  // cannot read is skipped.
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (const NameCandidate& candidate : candidates) {
    for (FT_UInt i = 0; i < count; ++i) {
      FT_SfntName record{};
      if (FT_Get_Sfnt_Name(face, i, &record) != 0) continue;
      if (record.platform_id != candidate.platform_id ||
          record.language_id != candidate.language_id || record.name_id != candidate.name_id) {
        continue;
      }
      if (record.string_len > 0) {
        // The decoded text is copied before the deleter frees it; a null result falls through to
        // the break below.
        if (const MallocedText text{FcSfntNameTranscode(&record)}) return std::string(text.get());
      }
      break;
    }
  }
  return std::nullopt;
}

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void TrimTrailingSpace(std::string& text) {
  while (!text.empty() && IsLineSpace(text.back())) text.pop_back();
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
  // A suffix longer than the text cannot match, and only ASCII letters are lowered, so all other
  // bytes must match exactly.
  if (suffix.size() > text.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

// "Acme Sans Bold " with style "Bold" gives "Acme Sans".
std::string FamilyFromFullName(std::string full_name, std::string_view style) {
  // Trailing space is removed before comparing, so a full name that ends in spaces still matches
  // the style.
  TrimTrailingSpace(full_name);
  if (!style.empty() && EndsWithIgnoringAsciiCase(full_name, style)) {
    // Only the style's length is cut, then one separating space or hyphen. For example,
    // "Acme-Bold" with "bold" gives "Acme", and a name equal to the style becomes empty.
    full_name.resize(full_name.size() - style.size());
    if (!full_name.empty() && (full_name.back() == ' ' || full_name.back() == '-')) {
      full_name.pop_back();
    }
    TrimTrailingSpace(full_name);
  }
  return full_name;
}

std::string PostscriptName(const std::string& first, const std::string& second) {
  const MallocedText name{FormatPostscriptName(first.c_str(), second.c_str())};
  // FormatPostscriptName returns null only when malloc fails, so that case becomes std::bad_alloc.
  if (!name) throw std::bad_alloc();
  return name.get();
}

bool IsItalic(FT_Face face) {
  // The italic style flag decides first. Otherwise a post table decides by its italic angle alone,
  // and only a face without one falls back to Type 1 font info.
  if ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) return true;
  if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
    return post->italicAngle != 0;
  }
  PS_FontInfoRec info{};
  return FT_Get_PS_Font_Info(face, &info) == 0 && info.italic_angle != 0;
}

std::string TagText(FT_ULong tag) {
  return {static_cast<char>((tag >> 24) & 0xFF), static_cast<char>((tag >> 16) & 0xFF),
          static_cast<char>((tag >> 8) & 0xFF), static_cast<char>(tag & 0xFF)};
}

// FreeType hands axis values over as 16.16 fixed point, in an FT_Fixed as wide as a long. Where
// that is 64 bits, FreeType 2.12 fills named-instance coordinates without sign extension (a
// slant of -10 arrives as 65526), so only the low 32 bits are taken as the number. The division
// is made in single precision.
double FixedToDouble(FT_Fixed value) {
  // For example, 0x00640000 gives 100.0, and 0xFFF60000 in the low 32 bits gives -10.0.
  const auto fixed = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<double>(static_cast<float>(fixed) / 65536.0f);
}

struct Classes {
  std::int32_t weight;
  std::int32_t width;
  bool italic;
};

std::vector<FontVariationAxis> InstanceAxes(FT_MM_Var* mm_var, const FT_Var_Named_Style& instance,
                                            Classes& classes) {
  std::vector<FontVariationAxis> axes;
  // There is one output axis per declared axis, in declaration order, and the instance's coords
  // are indexed the same way.
  axes.reserve(mm_var->num_axis);
  for (FT_UInt t = 0; t < mm_var->num_axis; ++t) {
    const FT_Var_Axis& axis = mm_var->axis[t];
    FontVariationAxis& out = axes.emplace_back();
    out.tag = TagText(axis.tag);
    out.name = axis.name != nullptr ? axis.name : "";
    out.value = FixedToDouble(instance.coords[t]);
    out.min = FixedToDouble(axis.minimum);
    out.default_value = FixedToDouble(axis.def);
    out.max = FixedToDouble(axis.maximum);
    FT_UInt flags = 0;
    out.hidden = FT_Get_Var_Axis_Flags(mm_var, t, &flags) == 0 && (flags & FT_VAR_AXIS_FLAG_HIDDEN) != 0;
    // A tag that occurs twice is decided by its later axis.
    if (out.tag == "wght") classes.weight = TruncateToInt32(out.value);
    if (out.tag == "wdth") classes.width = WidthClassFromPercent(out.value);
    if (out.tag == "slnt") classes.italic = out.value != 0;
  }
  return axes;
}

}  // namespace

int ReportFontFaceMetadataFT(FT_Face face, FT_MM_Var* mm_var, int instance, Font& font) {
  // Returns 0 on success and 1 for a face it rejects. The font's fields are written only on
  // success, and its path is never touched here.
  if (face == nullptr) return 1;
  std::optional<std::string> family;
  std::optional<std::string> style;
  std::optional<std::string> postscript;
  if (face->family_name != nullptr) family = face->family_name;
  if (face->style_name != nullptr) style = face->style_name;
  if (const char* name = FT_Get_Postscript_Name(face)) postscript = name;

  // Only a face with a style but no family tries to recover the family from the full name, with
  // the Windows record preferred.
  if (!family && style) {
    if (auto full_name = LookUpName(face, {Windows(TT_NAME_ID_FULL_NAME),
                                           Unicode(TT_NAME_ID_FULL_NAME),
                                           Mac(TT_NAME_ID_FULL_NAME)})) {
      std::string recovered = FamilyFromFullName(std::move(*full_name), *style);
      // An empty recovery, such as a full name equal to the style, leaves the family missing, so
      // the face is rejected just below.
      if (!recovered.empty()) family = std::move(recovered);
    }
  }
  if (!family || !style) return 1;
  // Names starting with a dot are the system's private faces, hidden from font menus.
  if (postscript && postscript->starts_with('.')) return 1;

  // FreeType's names are ASCII with "?" for everything else; decode the records ourselves.
  if (family->find('?') != std::string::npos) {
    // The name is replaced only when a record decodes; otherwise the name containing "?" is kept.
    if (auto name = LookUpName(face, {Windows(TT_NAME_ID_TYPOGRAPHIC_FAMILY),
                                      Mac(TT_NAME_ID_FONT_FAMILY)})) {
      family = std::move(name);
    }
  }
  if (style->find('?') != std::string::npos) {
    if (auto name = LookUpName(face, {Windows(TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY),
                                      Mac(TT_NAME_ID_FONT_SUBFAMILY),
                                      Windows(TT_NAME_ID_FONT_SUBFAMILY)})) {
      style = std::move(name);
    }
  }

  // Defaults are weight 400 and width 5, with italic from the flags and tables. An OS/2 table
  // replaces the weight and width, with the width clamped to 1..9 (0 gives 1, 12 gives 9), and
  // axis values may replace them again.
  Classes classes{400, 5, IsItalic(face)};
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    // The weight is taken as it stands, so 0 or values above 1000 pass through.
    classes.weight = os2->usWeightClass;
    classes.width = std::clamp<std::int32_t>(os2->usWidthClass, 1, 9);
  }

  std::vector<FontVariationAxis> axes;
  if (mm_var != nullptr) {
    // Named instances count from 1, so with mm_var given, 0 or a number past num_namedstyles
    // rejects the call.
    if (instance < 1 || static_cast<FT_UInt>(instance) > mm_var->num_namedstyles) return 1;
    const FT_Var_Named_Style& named = mm_var->namedstyle[instance - 1];
    // When the instance has a name ID that decodes, the PostScript name becomes the family and
    // that name joined by a hyphen, replacing FreeType's. Otherwise the face's own name, or the
    // family-style fallback, stays.
    if (named.strid != 0) {
      if (auto name = LookUpName(face, {Windows(named.strid),
                                        Mac(named.strid)})) {
        postscript = PostscriptName(*family, *name);
      }
    }
    axes = InstanceAxes(mm_var, named, classes);
  }
  // The name is built from family and style with whitespace removed; for example, "Acme Sans" and
  // "Semi Bold" give "AcmeSans-SemiBold".
  if (!postscript) postscript = PostscriptName(*family, *style);

  // Every check and lookup comes before these writes, so a rejected face leaves font as it was.
  font.postscript = std::move(*postscript);
  font.family = std::move(*family);
  font.style = std::move(*style);
  font.weight = classes.weight;
  font.stretch = classes.width;
  font.italic = classes.italic;
  font.variation_axes = std::move(axes);
  return 0;
}

char* FormatPostscriptName(const char* first, const char* second) {
  // Null parts count as empty, so two nulls give "-".
  const std::string_view parts[] = {first != nullptr ? first : "", "-",
                                    second != nullptr ? second : ""};
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  // The size counts every byte before whitespace is dropped, so the buffer is never short; the
  // extra byte holds the terminator.
  auto* out = static_cast<char*>(std::malloc(size + 1));
  if (out == nullptr) return nullptr;
  std::size_t length = 0;
  for (const std::string_view part : parts) {
    for (const char c : part) {
      // Only the six ASCII whitespace bytes are dropped; every other byte, including non-ASCII, is
      // kept.
      const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
      if (!space) out[length++] = c;
    }
  }
  out[length] = '\0';
  return out;
}

}  // namespace bindings
