// Linux stand-in for Foundation's NSURLComponents and NSURLQueryItem, which do not exist there.
// Only the query is taken apart; everything before it and the fragment are kept verbatim.
//
// queryItems splits the query at "&" and each item at its first "=", and percent-decodes names
// and values ("+" stays "+", as on the Mac). Setting queryItems rebuilds the query, percent-
// encoding every byte that RFC 3986 does not allow in a query and also "&" and "="; "+" is left
// as it is, as the Mac leaves it, so a form decoder reads a "+" set this way as a space.
// percentEncodedQueryItems and its setter take and give the names and values exactly as written
// in the query, so a link's own items keep their encoded text ("%2B" stays "%2B").
//
// Where this knowingly differs from Apple's documented behaviour:
// - setPercentEncodedQueryItems: with a name or value that is not validly percent-encoded raises
//   an exception on the Mac; here the text is taken as given. The launcher only sets items it
//   read from a URL, or ones of plain letters, digits and "-".
// - A "%" not followed by two hex digits is kept by the decoding getter; the Mac gives a nil
//   name or value for such an item.
// - Only the query is taken apart; the other components (scheme, host, path...) have no
//   accessors here, and nothing before the query is validated or normalised.
// - See ns_url.h for URLWithString: (spaces and other bytes no RFC 3986 URL holds are refused,
//   as before macOS 14; from macOS 14 on, the Mac percent-encodes them instead).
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

  [[nodiscard]] std::optional<std::vector<NSURLQueryItem>> percentEncodedQueryItems() const;
  void setPercentEncodedQueryItems(const std::optional<std::vector<NSURLQueryItem>>& items);

  [[nodiscard]] const std::optional<std::string>& percentEncodedQuery() const noexcept { return query_; }
  [[nodiscard]] std::optional<NSURL> URL() const;

 private:
  NSURLComponents() = default;

  std::string before_query_;          // scheme, authority and path as written
  std::optional<std::string> query_;  // percent-encoded, without "?"
  std::optional<std::string> fragment_;  // without "#"
};
