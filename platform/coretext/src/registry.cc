// Linux stand-in for CoreText: the registry of descriptors per file, and the font manager call
// that reads it.
#include <CoreText/CTFontManager.h>
#include <CoreText/StandInRegistry.h>

#include <AutoCFRelease.h>
#include <CFStringText.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace coretext_standin {
namespace {

// The stand-in's one piece of process-wide state, besides the constant strings.
struct Registry {
  std::mutex lock;
  std::map<std::string, AutoCFRelease<CFArrayRef>, std::less<>> files;
};

Registry& TheRegistry() {
  // Never destroyed, so that a use from another static's destructor stays valid.
  static auto* const registry = new Registry();
  return *registry;
}

}  // namespace

void RegisterFontFile(const std::string& path, CFArrayRef descriptors) {
  Registry& registry = TheRegistry();
  AutoCFRelease<CFArrayRef> claim(descriptors != nullptr
                                      ? static_cast<CFArrayRef>(CFRetain(descriptors))
                                      : nullptr);
  const std::scoped_lock guard(registry.lock);
  registry.files.insert_or_assign(path, std::move(claim));
}

void UnregisterFontFile(const std::string& path) {
  Registry& registry = TheRegistry();
  AutoCFRelease<CFArrayRef> removed;
  const std::scoped_lock guard(registry.lock);
  if (const auto found = registry.files.find(path); found != registry.files.end()) {
    // Released after the lock is given up, in case releasing reaches back into the registry.
    removed = std::move(found->second);
    registry.files.erase(found);
  }
}

}  // namespace coretext_standin

CFArrayRef CTFontManagerCreateFontDescriptorsFromURL(CFURLRef file_url) {
  if (file_url == nullptr) return nullptr;
  const AutoCFRelease<CFStringRef> path(CFURLCopyFileSystemPath(file_url, kCFURLPOSIXPathStyle));
  if (!path) return nullptr;
  const std::optional<std::string> text = UTF8FromCFString(path.get());
  if (!text) return nullptr;

  coretext_standin::Registry& registry = coretext_standin::TheRegistry();
  const std::scoped_lock guard(registry.lock);
  const auto found = registry.files.find(*text);
  if (found == registry.files.end() || !found->second) return nullptr;
  return static_cast<CFArrayRef>(CFRetain(found->second.get()));
}
