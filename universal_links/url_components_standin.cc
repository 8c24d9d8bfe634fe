// Linux: the URL components of url_components.h through the stand-in of NSURLComponents.
#include "url_components.h"

#include "foundation/ns_url_components.h"

namespace universal_links {
namespace {

// Owns one NSURLComponents and converts between QueryItem and NSURLQueryItem only through the
// percent-encoded accessors, so items are never decoded or encoded again in either direction.
class StandInComponents final : public UrlComponents {
 public:
  explicit StandInComponents(NSURLComponents components) : components_(std::move(components)) {}

  [[nodiscard]] std::optional<std::vector<QueryItem>> query_items() const override {
    std::optional<std::vector<NSURLQueryItem>> items = components_.percentEncodedQueryItems();
    if (!items) return std::nullopt;
    std::vector<QueryItem> out;
    out.reserve(items->size());
    // items is a local optional owned here, so its strings are moved out rather than copied.
    for (NSURLQueryItem& item : *items) out.push_back({std::move(item.name), std::move(item.value)});
    return out;
  }

  void set_query_items(const std::vector<QueryItem>& items) override {
    std::vector<NSURLQueryItem> platform_items;
    platform_items.reserve(items.size());
    for (const QueryItem& item : items) {
      // A nullopt value is passed on as it is, which keeps an item without "=" apart from one with
      // an empty value.
      platform_items.push_back(NSURLQueryItem::queryItemWithName_value(item.name, item.value));
    }
    components_.setPercentEncodedQueryItems(platform_items);
  }

  [[nodiscard]] std::optional<std::string> url_text() const override {
    std::optional<NSURL> url = components_.URL();
    if (!url) return std::nullopt;
    return url->absoluteString();
  }

 private:
  NSURLComponents components_;
};

}  // namespace

std::unique_ptr<UrlComponents> make_url_components(std::string_view text) {
  const std::optional<NSURL> url = NSURL::URLWithString(text);
  if (!url) return nullptr;
  // false asks for no resolution against a base URL. Either failure here gives nullptr, the
  // header's answer for no components.
  std::optional<NSURLComponents> components = NSURLComponents::componentsWithURL_resolvingAgainstBaseURL(*url, false);
  if (!components) return nullptr;
  return std::make_unique<StandInComponents>(std::move(*components));
}

}  // namespace universal_links
