// Linux stand-in for Foundation's NSURLComponents and NSURLQueryItem, which do not exist there.
// Only the query is taken apart; everything before it and the fragment are kept verbatim.
//
// queryItems splits the query at "&" and each item at its first "=", and percent-decodes names
// and values ("+" stays "+", as on the Mac). Setting queryItems rebuilds the query, percent-
// encoding every byte that RFC 3986 does not allow in a query and also "&", "=" and "+", so that
// any URL Standard decoder on the receiving side reads back exactly the names and values set.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ns_url.h"

struct NSURLQueryItem {
  [[nodiscard]] static NSURLQueryItem queryItemWithName_value(std::string name,
                                                              std::optional<std::string> value) {
    return NSURLQueryItem{std::move(name), std::move(value)};
  }

  std::string name;
  std::optional<std::string> value;  // absent for an item without "="

  friend bool operator==(const NSURLQueryItem&, const NSURLQueryItem&) = default;
};

class NSURLComponents {
 public:
  [[nodiscard]] static std::optional<NSURLComponents> componentsWithURL_resolvingAgainstBaseURL(
      const NSURL& url, bool resolvingAgainstBaseURL);

  // Absent when the URL has no query at all; empty for a bare "?".
  [[nodiscard]] std::optional<std::vector<NSURLQueryItem>> queryItems() const;
  void setQueryItems(const std::optional<std::vector<NSURLQueryItem>>& items);

  [[nodiscard]] const std::optional<std::string>& percentEncodedQuery() const noexcept { return query_; }
  [[nodiscard]] std::optional<NSURL> URL() const;

 private:
  NSURLComponents() = default;

  std::string before_query_;          // scheme, authority and path as written
  std::optional<std::string> query_;  // percent-encoded, without "?"
  std::optional<std::string> fragment_;  // without "#"
};
