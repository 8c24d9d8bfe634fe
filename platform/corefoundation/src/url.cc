// Linux stand-in for CoreFoundation: file URLs.
#include <CoreFoundation/CFURL.h>

#include <string>
#include <vector>

#include "object.h"

namespace cf_standin {
namespace {

struct URLObject final : Object {
  static constexpr CFTypeID kTypeID = kURLTypeID;
  URLObject(std::string file_path, bool is_directory)
      : Object(kTypeID), path(std::move(file_path)), directory(is_directory) {}
  [[nodiscard]] bool Equals(const Object& other) const override {
    const auto& that = static_cast<const URLObject&>(other);
    return path == that.path && directory == that.directory;
  }
  std::string path;
  bool directory;
};

}  // namespace
}  // namespace cf_standin

using cf_standin::As;
using cf_standin::URLObject;

CFTypeID CFURLGetTypeID() { return cf_standin::kURLTypeID; }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef /*allocator*/, CFStringRef path,
                                       CFURLPathStyle style, Boolean is_directory) {
  if (path == nullptr || style != kCFURLPOSIXPathStyle) return nullptr;
  const CFIndex size =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(path), kCFStringEncodingUTF8) + 1;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  if (!CFStringGetCString(path, buffer.data(), size, kCFStringEncodingUTF8) || buffer[0] == '\0') {
    return nullptr;
  }
  return cf_standin::ToRef<CFURLRef>(new URLObject(buffer.data(), is_directory != 0));
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style) {
  const URLObject& object = As<URLObject>(url);
  if (style != kCFURLPOSIXPathStyle) return nullptr;
  return CFStringCreateWithCString(kCFAllocatorDefault, object.path.c_str(), kCFStringEncodingUTF8);
}
