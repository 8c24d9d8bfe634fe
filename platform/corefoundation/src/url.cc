// Linux stand-in for CoreFoundation: file URLs.
#include <CFStringText.h>
#include <CoreFoundation/CFURL.h>

#include <optional>
#include <string>
#include <utility>

#include "object.h"

namespace cf_standin {
namespace {

// Keeps the POSIX path as UTF-8 bytes plus the directory flag. Equality needs both to match, so
// "/a" as a file differs from "/a" as a folder.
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
  // Only POSIX style is accepted. The path is kept as converted, with no trailing slash added for
  // a directory.
  if (path == nullptr || style != kCFURLPOSIXPathStyle) return nullptr;
  std::optional<std::string> text = UTF8FromCFString(path);
  // A path with no UTF-8 form, or an empty one, gives NULL.
  if (!text || text->empty()) return nullptr;
  return cf_standin::ToRef<CFURLRef>(new URLObject(std::move(*text), is_directory != 0));
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style) {
  // Faults on a NULL or non-URL reference before the style is checked. The returned string is new
  // and belongs to the caller, and it does not reflect the directory flag.
  const URLObject& object = As<URLObject>(url);
  if (style != kCFURLPOSIXPathStyle) return nullptr;
  return CFStringCreateWithCString(kCFAllocatorDefault, object.path.c_str(), kCFStringEncodingUTF8);
}
