// Linux stand-in for CoreText: the list of available font files, taken from fontconfig.
//
// fontconfig only notices changed font folders when its configuration is brought up to date, and
// its own up-to-date check compares modification times in whole seconds, so a file added in the
// same second as the previous check would be missed. Loading the configuration afresh on every
// call avoids that. It stays cheap: the per-folder caches that fc-cache writes are checked
// against each folder's modification time to the nanosecond, and only folders that changed, or
// have no cache, are scanned again.
#include <CoreText/CTFontManager.h>

#include <AutoCFRelease.h>
#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct ConfigDestroyer {
  void operator()(FcConfig* config) const noexcept { FcConfigDestroy(config); }
};
struct PatternDestroyer {
  void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
struct ObjectSetDestroyer {
  void operator()(FcObjectSet* objects) const noexcept { FcObjectSetDestroy(objects); }
};
struct FontSetDestroyer {
  void operator()(FcFontSet* fonts) const noexcept { FcFontSetDestroy(fonts); }
};

// Every file once (a collection or a variable font is listed once per face and instance), in
// fontconfig's order.
std::vector<std::string> ListFontFiles() {
  const std::unique_ptr<FcConfig, ConfigDestroyer> config(FcInitLoadConfigAndFonts());
  if (!config) return {};
  const std::unique_ptr<FcPattern, PatternDestroyer> pattern(FcPatternCreate());
  const std::unique_ptr<FcObjectSet, ObjectSetDestroyer> objects(FcObjectSetBuild(FC_FILE, nullptr));
  if (!pattern || !objects) return {};
  const std::unique_ptr<FcFontSet, FontSetDestroyer> fonts(
      FcFontList(config.get(), pattern.get(), objects.get()));
  if (!fonts) return {};

  std::vector<std::string> files;
  std::set<std::string, std::less<>> seen;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    std::string path(reinterpret_cast<const char*>(file));
    if (seen.insert(path).second) files.push_back(std::move(path));
  }
  return files;
}

}  // namespace

CFArrayRef CTFontManagerCopyAvailableFontURLs() {
  const std::vector<std::string> files = ListFontFiles();
  std::vector<AutoCFRelease<CFURLRef>> urls;
  urls.reserve(files.size());
  for (const std::string& file : files) {
    const AutoCFRelease<CFStringRef> path(
        CFStringCreateWithCString(kCFAllocatorDefault, file.c_str(), kCFStringEncodingUTF8));
    // fontconfig hands over file names as bytes; one that is not UTF-8 has no CFString.
    if (!path) continue;
    AutoCFRelease<CFURLRef> url(
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.get(), kCFURLPOSIXPathStyle, false));
    if (url) urls.push_back(std::move(url));
  }
  std::vector<const void*> values;
  values.reserve(urls.size());
  for (const auto& url : urls) values.push_back(url.get());
  return CFArrayCreate(kCFAllocatorDefault, values.data(), static_cast<CFIndex>(values.size()),
                       &kCFTypeArrayCallBacks);
}
