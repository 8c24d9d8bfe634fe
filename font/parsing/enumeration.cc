#include "parsing/enumeration.h"

#include <AutoCFRelease.h>
#include <CFStringText.h>
#include <CoreText/CoreText.h>

#include <string>
#include <vector>

#include "parsing/font.h"

namespace bindings {

std::set<std::string> GetFontPaths() {
  std::set<std::string> paths;
  const AutoCFRelease<CFArrayRef> urls(CTFontManagerCopyAvailableFontURLs());
  if (!urls) return paths;
  CFArrayApplyFunction(urls.get(), CFRangeMake(0, CFArrayGetCount(urls.get())),
                       &AvailableFontsPathsToSet, &paths);
  return paths;
}

void AvailableFontsPathsToSet(const void* value, void* context) {
  auto& paths = *static_cast<std::set<std::string>*>(context);
  // The array comes from CoreText and holds URLs; anything else would be a fault to pass on.
  if (value == nullptr || CFGetTypeID(value) != CFURLGetTypeID()) return;
  const AutoCFRelease<CFStringRef> path(
      CFURLCopyFileSystemPath(static_cast<CFURLRef>(value), kCFURLPOSIXPathStyle));
  paths.insert(ToString(path.get()));
}

std::string ToString(CFStringRef string) {
  if (string == nullptr) return {};
  // What a buffer of 4096 bytes holds besides the terminator.
  constexpr std::size_t kMaxBytes = 4095;
  return UTF8FromCFString(string, kMaxBytes).value_or(std::string());
}

}  // namespace bindings

namespace font_lib {

std::vector<std::string> get_font_paths() {
  const std::set<std::string> paths = bindings::GetFontPaths();
  return {paths.begin(), paths.end()};
}

}  // namespace font_lib
