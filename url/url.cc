// Accessors and origin of a parsed URL.
//
// Layout: the href is stored once; components are slices of it between offsets.
//
//   https://user:pass@example.com:8080/path/to?query#frag
//        |      |     |          |    |       |     |
//        |      |     |          |    |       |     fragment_start
//        |      |     |          |    |       query_start
//        |      |     |          |    path_start
//        |      |     |          host_end
//        |      |     host_start
//        |      username_end
//        scheme_end
//
// scheme_end is the ':' after the scheme, username_end the ':' before a password (or the '@',
// or host_start), host_end the ':' before a port (or path_start), query_start the '?' and
// fragment_start the '#'. The username starts after "//" (scheme_end + 3); a password ends
// before the '@' at host_start - 1. Without a host, username_end, host_start and
// host_end all equal scheme_end + 1, and path_start is there too unless the path had to be
// written behind "/." (see UrlBuilder::end_path), which is then not part of the pathname. Absent query
// and fragment have the offset kAbsent. A port is stored only when it is not the scheme's
// default, so host_end == path_start means no port.
#include <string>

#include "url/url.h"

namespace url {
namespace {

std::string_view slice(std::string_view text, std::uint32_t begin, std::uint32_t end) {
  return text.substr(begin, end - begin);
}

}  // namespace

std::string_view error_name(ParseError error) noexcept {
  switch (error) {
    case ParseError::EmptyHost:
      return "EmptyHost";
    case ParseError::IdnaError:
      return "IdnaError";
    case ParseError::InvalidPort:
      return "InvalidPort";
    case ParseError::InvalidIpv4Address:
      return "InvalidIpv4Address";
    case ParseError::InvalidIpv6Address:
      return "InvalidIpv6Address";
    case ParseError::InvalidDomainCharacter:
      return "InvalidDomainCharacter";
    case ParseError::RelativeUrlWithoutBase:
      return "RelativeUrlWithoutBase";
    case ParseError::RelativeUrlWithCannotBeABaseBase:
      return "RelativeUrlWithCannotBeABaseBase";
    case ParseError::Overflow:
      return "Overflow";
  }
  return "Unknown";
}

std::string_view Url::href() const noexcept { return href_; }

std::string_view Url::protocol() const noexcept { return slice(href_, 0, scheme_end_ + 1); }

std::string_view Url::scheme() const noexcept { return slice(href_, 0, scheme_end_); }

std::string_view Url::username() const noexcept {
  return has_host_ ? slice(href_, scheme_end_ + 3, username_end_) : std::string_view();
}

std::string_view Url::password() const noexcept {
  if (username_end_ == host_start_ || href_[username_end_] != ':') return {};
  return slice(href_, username_end_ + 1, host_start_ - 1);
}

std::string_view Url::host() const noexcept {
  return has_host_ ? slice(href_, host_start_, path_start_) : std::string_view();
}

std::string_view Url::hostname() const noexcept { return slice(href_, host_start_, host_end_); }

std::string_view Url::port() const noexcept {
  if (!has_host_ || host_end_ == path_start_) return {};
  return slice(href_, host_end_ + 1, path_start_);
}

std::string_view Url::pathname() const noexcept {
  const std::uint32_t end = query_start_ != kAbsent      ? query_start_
                            : fragment_start_ != kAbsent ? fragment_start_
                                                         : static_cast<std::uint32_t>(href_.size());
  return slice(href_, path_start_, end);
}

std::string_view Url::search() const noexcept {
  if (query_start_ == kAbsent) return {};
  const std::uint32_t end = fragment_start_ != kAbsent ? fragment_start_ : static_cast<std::uint32_t>(href_.size());
  return end - query_start_ > 1 ? slice(href_, query_start_, end) : std::string_view();
}

std::string_view Url::hash() const noexcept {
  if (fragment_start_ == kAbsent || href_.size() - fragment_start_ <= 1) return {};
  return std::string_view(href_).substr(fragment_start_);
}

bool Url::has_opaque_path() const noexcept { return has_opaque_path_; }

std::string Url::origin() const {
  switch (scheme_kind_) {
    case detail::SchemeKind::Http:
    case detail::SchemeKind::Https:
    case detail::SchemeKind::Ws:
    case detail::SchemeKind::Wss:
    case detail::SchemeKind::Ftp: {
      std::string origin;
      const std::string_view scheme_part = protocol();
      const std::string_view host_part = host();
      origin.reserve(scheme_part.size() + 2 + host_part.size());
      origin.append(scheme_part).append("//").append(host_part);
      return origin;
    }
    case detail::SchemeKind::File:
      break;
    case detail::SchemeKind::NotSpecial:
      // A blob: URL has the origin of the URL it was made for, when that is a web URL.
      if (scheme() == "blob") {
        const auto inner = parse(pathname());
        if (inner && (inner->scheme_kind_ == detail::SchemeKind::Http ||
                      inner->scheme_kind_ == detail::SchemeKind::Https)) {
          return inner->origin();
        }
      }
      break;
  }
  return "null";
}

}  // namespace url
