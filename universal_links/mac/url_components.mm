// macOS only: the URL components of url_components.h through Foundation's NSURLComponents. Built
// on Apple platforms alone (universal_links/CMakeLists.txt); Linux uses url_components_standin.cc.
//
// Items go through percentEncodedQueryItems (macOS 10.13 and later) so that the link's own items
// keep the text they were written with. Its setter raises an exception for a name or value that
// is not validly percent-encoded; the routing only sets items read from the URL itself or ones of
// plain letters, digits and "-", so none is caught here.
#if !defined(__APPLE__) || !defined(__OBJC__)
#error "url_components.mm is the macOS implementation; Linux builds url_components_standin.cc"
#endif

#import <Foundation/Foundation.h>

#include "url_components.h"

namespace universal_links {
namespace {

// nil for text that is not UTF-8.
NSString* to_ns_string(std::string_view text) {
  return [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding];
}

NSString* or_empty(NSString* text) { return text != nil ? text : @""; }

std::string to_std_string(NSString* text) {
  const char* utf8 = text.UTF8String;
  return utf8 != nullptr ? std::string(utf8) : std::string();
}

class FoundationComponents final : public UrlComponents {
 public:
  explicit FoundationComponents(NSURLComponents* components) : components_(components) {}

  [[nodiscard]] std::optional<std::vector<QueryItem>> query_items() const override {
    NSArray<NSURLQueryItem*>* items = components_.percentEncodedQueryItems;
    if (items == nil) return std::nullopt;
    std::vector<QueryItem> out;
    out.reserve(items.count);
    for (NSURLQueryItem* item in items) {
      std::optional<std::string> value;
      if (item.value != nil) value = to_std_string(item.value);
      out.push_back({to_std_string(item.name), std::move(value)});
    }
    return out;
  }

  void set_query_items(const std::vector<QueryItem>& items) override {
    NSMutableArray<NSURLQueryItem*>* platform_items = [NSMutableArray arrayWithCapacity:items.size()];
    for (const QueryItem& item : items) {
      // Percent-encoded texts are ASCII, so neither conversion gives nil.
      NSString* name = or_empty(to_ns_string(item.name));
      NSString* value = item.value ? or_empty(to_ns_string(*item.value)) : nil;
      [platform_items addObject:[NSURLQueryItem queryItemWithName:name value:value]];
    }
    components_.percentEncodedQueryItems = platform_items;
  }

  [[nodiscard]] std::optional<std::string> url_text() const override {
    NSURL* url = components_.URL;
    if (url == nil) return std::nullopt;
    return to_std_string(url.absoluteString);
  }

 private:
  NSURLComponents* components_;  // strong under ARC, retained by hand otherwise (see below)
};

}  // namespace

std::unique_ptr<UrlComponents> make_url_components(std::string_view text) {
  @autoreleasepool {
    NSString* string = to_ns_string(text);
    if (string == nil) return nullptr;
    NSURL* url = [NSURL URLWithString:string];
    if (url == nil) return nullptr;
    NSURLComponents* components = [NSURLComponents componentsWithURL:url resolvingAgainstBaseURL:NO];
    if (components == nil) return nullptr;
#if !__has_feature(objc_arc)
    // Without ARC the autoreleased object would go with the pool; the launcher ends with the
    // process, so this one reference is never given back.
    [components retain];
#endif
    return std::make_unique<FoundationComponents>(components);
  }
}

}  // namespace universal_links
