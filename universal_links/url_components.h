// The link as the routing sees it: the platform's URL components behind four operations, so that
// the routing itself is plain C++ and runs (and is tested) where AppKit does not exist. The Mac
// implements them with NSURLComponents (mac/url_components.mm), Linux with the stand-in of it
// (url_components_standin.cc).
//
// Items are read and set in their percent-encoded form (NSURLComponents' percentEncodedQueryItems)
// so that the link's own items reach the receiving side exactly as written: decoding and encoding
// them again would turn "%2B" into "+", which a form decoder reads as a space.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace universal_links {

struct QueryItem {
  std::string name;                  // percent-encoded, as in the URL
  std::optional<std::string> value;  // percent-encoded; absent for an item without "="

  friend bool operator==(const QueryItem&, const QueryItem&) = default;
};

class UrlComponents {
 public:
  virtual ~UrlComponents() = default;

  // Nothing when the URL has no query; empty for a bare "?".
  [[nodiscard]] virtual std::optional<std::vector<QueryItem>> query_items() const = 0;
  // Every name and value must be validly percent-encoded.
  virtual void set_query_items(const std::vector<QueryItem>& items) = 0;
  // The URL's absolute text, or nothing when the components make no URL.
  [[nodiscard]] virtual std::optional<std::string> url_text() const = 0;
};

// The components of the URL `text`, or nullptr when the platform makes none of it.
[[nodiscard]] std::unique_ptr<UrlComponents> make_url_components(std::string_view text);

}  // namespace universal_links
