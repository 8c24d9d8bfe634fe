// Linux stand-in for Foundation's NSURLComponents (see ns_url_components.h).
#include "foundation/ns_url_components.h"

#include <cstddef>

#include "base/text.h"

namespace {

// RFC 3986 query characters (unreserved, sub-delims, ":", "@", "/", "?") less the two that
// separate items and their names from their values.
bool stays_literal(unsigned char byte) {
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
    return true;
  }
  // "&", "=", "%" and "#" are missing here, so they are always encoded; a literal "%" in a set
  // value becomes "%25".
  switch (byte) {
    case '-': case '.': case '_': case '~':
    case '!': case '$': case '\'': case '(': case ')': case '*': case '+': case ',': case ';':
    case ':': case '@': case '/': case '?':
      return true;
    default:
      return false;
  }
}

void append_percent_encoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (stays_literal(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      // High nibble first, then low: byte 0xC3 becomes "%C3", and a space becomes "%20".
      // Multi-byte UTF-8 is encoded one byte at a time.
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
}

}  // namespace

// Cuts at the first "#" before looking for "?", so a "?" inside the fragment stays there:
// "a?b=1#x?y" gives before_query_ "a", query "b=1" and fragment "x?y". A value is returned for
// every URL.
std::optional<NSURLComponents> NSURLComponents::componentsWithURL_resolvingAgainstBaseURL(
    const NSURL& url, bool /*resolvingAgainstBaseURL: our NSURL never has a base*/) {
  std::string_view rest = url.absoluteString();
  NSURLComponents components;
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    components.fragment_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    components.query_ = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  components.before_query_ = std::string(rest);
  return components;
}

namespace {

// Items as written: split at "&", each at its first "=".
template <typename Transform>
std::vector<NSURLQueryItem> split_items(std::string_view query, Transform transform) {
  std::vector<NSURLQueryItem> items;
  // A bare "?" gives no items rather than one item with an empty name.
  if (query.empty()) return items;
  while (true) {
    // With no "&" left, amp is npos and substr takes the rest; "a=1&&b" gives "a"="1", then "" and
    // "b", both without a value.
    const std::size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    // Only the first "=" splits, so "k=a=b" gives name "k" and value "a=b".
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      items.push_back({transform(item), std::nullopt});
    } else {
      items.push_back({transform(item.substr(0, equals)), transform(item.substr(equals + 1))});
    }
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return items;
}

template <typename Append>
std::string join_items(const std::vector<NSURLQueryItem>& items, Append append) {
  std::string query;
  for (const NSURLQueryItem& item : items) {
    // The separator goes before every item except the first, found by address.
    if (&item != &items.front()) query.push_back('&');
    append(query, item.name);
    // An absent value writes no "=", so "k" round-trips as "k", while an empty value writes "k=".
    if (item.value) {
      query.push_back('=');
      append(query, *item.value);
    }
  }
  return query;
}

}  // namespace

std::optional<std::vector<NSURLQueryItem>> NSURLComponents::queryItems() const {
  if (!query_) return std::nullopt;
  // A "%" not followed by two hex digits is kept as it stands.
  return split_items(*query_, base::percent_decode);
}

std::optional<std::vector<NSURLQueryItem>> NSURLComponents::percentEncodedQueryItems() const {
  if (!query_) return std::nullopt;
  return split_items(*query_, [](std::string_view text) { return std::string(text); });
}

// A nullopt removes the query, so URL() writes no "?"; an empty vector instead gives an empty
// query and a bare "?".
void NSURLComponents::setQueryItems(const std::optional<std::vector<NSURLQueryItem>>& items) {
  if (!items) {
    query_.reset();
    return;
  }
  query_ = join_items(*items, append_percent_encoded);
}

void NSURLComponents::setPercentEncodedQueryItems(const std::optional<std::vector<NSURLQueryItem>>& items) {
  if (!items) {
    query_.reset();
    return;
  }
  query_ = join_items(*items, [](std::string& out, std::string_view text) { out.append(text); });
}

// The pieces go back through URLWithString, so this is nullopt when any piece holds a byte that
// call refuses.
std::optional<NSURL> NSURLComponents::URL() const {
  std::string text = before_query_;
  if (query_) text.append("?").append(*query_);
  if (fragment_) text.append("#").append(*fragment_);
  return NSURL::URLWithString(text);
}
