// WHATWG URL Standard parser for the launcher: parsing (with a base), IDNA host processing
// (UTS #46 on our own Unicode tables, see idna.cc), href and origin serialisation.
//
// No packaged library on our platforms implements the URL Standard (RFC 3986 parsers disagree
// with browsers on exactly the links we route), so the launcher carries its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

// Named after its folder. Code that keeps a parsed URL in a variable called `url` can still write
// url::parse: C++ looks the name before "::" up among namespaces and types only.
namespace url {

// The failure kinds a parse can end in; their names are part of the launcher's log records.
enum class ParseError : std::uint8_t {
  EmptyHost,
  IdnaError,
  InvalidPort,
  InvalidIpv4Address,
  InvalidIpv6Address,
  InvalidDomainCharacter,
  RelativeUrlWithoutBase,
  RelativeUrlWithCannotBeABaseBase,
  Overflow,
};

// "EmptyHost", "IdnaError", ... exactly as the enumerator is spelled.
[[nodiscard]] std::string_view error_name(ParseError error) noexcept;

class Url;

namespace detail {
// Which of the standard's special schemes a URL has; set by the parser.
enum class SchemeKind : std::uint8_t { NotSpecial, Http, Https, Ws, Wss, Ftp, File };
class UrlBuilder;
}  // namespace detail

// Parses `input` (UTF-8) as an absolute URL, or relative to `base` when one is given.
[[nodiscard]] base::Result<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

// A parsed URL: its serialisation plus offsets into it (see url.cc for the layout). The
// accessors follow the URL Standard's API (the attributes of `new URL(...)`).
class Url {
 public:
  [[nodiscard]] std::string_view href() const noexcept;      // the full serialisation
  [[nodiscard]] std::string_view protocol() const noexcept;  // scheme and ":", e.g. "https:"
  [[nodiscard]] std::string_view scheme() const noexcept;    // without ":"
  [[nodiscard]] std::string_view username() const noexcept;
  [[nodiscard]] std::string_view password() const noexcept;
  [[nodiscard]] std::string_view host() const noexcept;      // hostname plus ":port" when a port is set
  [[nodiscard]] std::string_view hostname() const noexcept;
  [[nodiscard]] std::string_view port() const noexcept;      // empty when none or the scheme's default
  [[nodiscard]] std::string_view pathname() const noexcept;
  [[nodiscard]] std::string_view search() const noexcept;    // "?query", or empty when the query is empty or absent
  [[nodiscard]] std::string_view hash() const noexcept;      // "#fragment", or empty likewise
  [[nodiscard]] bool has_opaque_path() const noexcept;

  // ASCII serialisation of the origin: "scheme://host[:port]" for http, https, ws, wss and ftp
  // (and the inner URL's origin for blob: as the standard says), "null" otherwise.
  [[nodiscard]] std::string origin() const;

  // True for http, https, ws, wss, ftp and file, whose hosts are domains and paths hierarchical.
  [[nodiscard]] bool is_special() const noexcept { return scheme_kind_ != detail::SchemeKind::NotSpecial; }

 private:
  friend class detail::UrlBuilder;
  static constexpr std::uint32_t kAbsent = UINT32_MAX;

  Url() = default;

  // One buffer, the href, and offsets into it; the diagram is in url.cc.
  std::string href_;
  std::uint32_t scheme_end_ = 0;
  std::uint32_t username_end_ = 0;
  std::uint32_t host_start_ = 0;
  std::uint32_t host_end_ = 0;
  std::uint32_t path_start_ = 0;
  std::uint32_t query_start_ = kAbsent;
  std::uint32_t fragment_start_ = kAbsent;
  detail::SchemeKind scheme_kind_ = detail::SchemeKind::NotSpecial;
  bool has_host_ = false;
  bool has_opaque_path_ = false;
};

}  // namespace url
