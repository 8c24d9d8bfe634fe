// Linux stand-in for CoreText: the list of available font files, the files of fontconfig's
// configured font folders (StandInFontFolders.h). The folders are read, not scanned: no font file
// is opened in this process, as none is on the real system, where the font server parses them.
#include <CoreText/CTFontManager.h>
#include <CoreText/StandInFontFolders.h>

#include <AutoCFRelease.h>

#include <string>
#include <vector>

CFArrayRef CTFontManagerCopyAvailableFontURLs() {
  const std::vector<std::string> files = coretext_standin::ListFontFolderFiles().files;
  std::vector<AutoCFRelease<CFURLRef>> urls;
  urls.reserve(files.size());
  for (const std::string& file : files) {
    const AutoCFRelease<CFStringRef> path(
        CFStringCreateWithCString(kCFAllocatorDefault, file.c_str(), kCFStringEncodingUTF8));
    // File names are bytes; one that is not UTF-8 has no CFString.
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
