// The states that write components: authority (credentials, host, port), path, opaque
// path, query and fragment.
#include <cstdint>

#include "url/host.h"
#include "url/percent_encode.h"
#include "url/scheme.h"
#include "url/url_builder.h"

namespace url::detail {
namespace {

constexpr bool is_percent_2e(std::string_view s) noexcept {
  return s.size() == 3 && s[0] == '%' && s[1] == '2' && (s[2] | 0x20) == 'e';
}

// ".", "%2e" in any case.
constexpr bool is_single_dot(std::string_view s) noexcept { return s == "." || is_percent_2e(s); }

// "..", ".%2e", "%2e.", "%2e%2e" in any case.
constexpr bool is_double_dot(std::string_view s) noexcept {
  switch (s.size()) {
    case 2:
      return s == "..";
    case 4:
      return (s[0] == '.' && is_percent_2e(s.substr(1))) || (is_percent_2e(s.substr(0, 3)) && s[3] == '.');
    case 6:
      return is_percent_2e(s.substr(0, 3)) && is_percent_2e(s.substr(3));
    default:
      return false;
  }
}

constexpr bool is_alpha(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void UrlBuilder::mark_no_host() {
  username_end_ = out_.size();
  host_start_ = out_.size();
  host_end_ = out_.size();
  path_start_ = out_.size();
}

Status UrlBuilder::authority() {
  out_.append("//");
  has_host_ = true;
  mark_no_host();
  const bool is_special = special();
  // Only the last "@" ends the credentials; earlier ones are part of them (and get encoded).
  std::size_t at = kNpos;
  std::size_t end = pos_;
  for (; end < in_.size(); ++end) {
    const char c = in_[end];
    if (c > '@' && c != '\\') continue;
    if (c == '/' || c == '?' || c == '#' || (c == '\\' && is_special)) break;
    if (c == '@') at = end - pos_;
  }
  const std::string_view authority = in_.substr(pos_, end - pos_);
  pos_ = end;
  if (at == kNpos) return host_and_port(authority);
  const std::string_view credentials = authority.substr(0, at);
  const std::size_t colon = credentials.find(':');
  const std::size_t user_start = out_.size();
  append_percent_encoded(out_, credentials.substr(0, colon), EncodeSet::Userinfo);
  username_end_ = out_.size();
  if (colon != kNpos && colon + 1 < credentials.size()) {
    out_.push_back(':');
    append_percent_encoded(out_, credentials.substr(colon + 1), EncodeSet::Userinfo);
  }
  if (out_.size() != user_start) out_.push_back('@');
  const std::string_view host_port = authority.substr(at + 1);
  if (host_port.empty()) return ParseError::EmptyHost;
  host_start_ = out_.size();
  host_end_ = out_.size();
  return host_and_port(host_port);
}

Status UrlBuilder::host_and_port(std::string_view host_port) {
  std::size_t colon = kNpos;
  bool in_brackets = false;
  for (std::size_t i = 0; i < host_port.size(); ++i) {
    const char c = host_port[i];
    if (c == '[') {
      in_brackets = true;
    } else if (c == ']') {
      in_brackets = false;
    } else if (c == ':' && !in_brackets) {
      colon = i;
      break;
    }
  }
  const std::string_view host = host_port.substr(0, colon);
  if (host.empty() && (colon != kNpos || special())) return ParseError::EmptyHost;
  if (const Status status = append_host(out_, host, special())) return status;
  host_end_ = out_.size();

  if (colon != kNpos) {
    const std::string_view port = host_port.substr(colon + 1);
    unsigned long value = 0;
    for (const char c : port) {
      if (c < '0' || c > '9') return ParseError::InvalidPort;
      value = value * 10 + static_cast<unsigned long>(c - '0');
      if (value > 65535) return ParseError::InvalidPort;
    }
    if (!port.empty() && static_cast<long>(value) != default_port(scheme_kind_)) {
      out_.push_back(':');
      append_decimal(out_, value);
    }
  }
  path_start();
  return std::nullopt;
}

void UrlBuilder::path_start() {
  path_start_ = out_.size();
  if (special()) {
    if (peek() == '/' || peek() == '\\') ++pos_;
    path();
    return;
  }
  if (at_end()) return;
  if (peek() == '?' || peek() == '#') {
    query_and_fragment();
    return;
  }
  if (peek() == '/') ++pos_;
  path();
}

// Reads segments up to "?", "#" or the end; every segment read is appended (after dot
// segments are resolved), so the path gains at least one segment. A segment is written while
// it is scanned and taken back when it turns out to be a dot segment, which is rare.
void UrlBuilder::path() {
  const bool is_special = special();
  const Delimiters delimiters = is_special ? Delimiters::SpecialPathSegment : Delimiters::PathSegment;
  for (;;) {
    const std::size_t segment_start = out_.size();
    const bool first = segment_start == path_start_;
    out_.push_back('/');
    const std::size_t length = append_percent_encoded(out_, in_.substr(pos_), EncodeSet::Path, delimiters);
    const std::string_view segment = in_.substr(pos_, length);
    pos_ += length;
    const bool more = !at_end() && (peek() == '/' || (is_special && peek() == '\\'));
    if (length <= 6 && (is_double_dot(segment) || is_single_dot(segment))) {
      out_.resize(segment_start);
      if (is_double_dot(segment)) shorten_path();
      if (!more) out_.push_back('/');
    } else if (first && scheme_kind_ == SchemeKind::File && segment.size() == 2 && is_alpha(segment[0]) &&
               segment[1] == '|') {
      out_[segment_start + 2] = ':';  // "C|" is the old way of writing the drive "C:"
    }
    if (!more) break;
    ++pos_;
  }
  end_path();
  query_and_fragment();
}

void UrlBuilder::opaque_path() {
  has_opaque_path_ = true;
  path_start_ = out_.size();
  std::size_t end = pos_;
  while (end < in_.size() && in_[end] != '?' && in_[end] != '#') ++end;
  std::string_view path = in_.substr(pos_, end - pos_);
  // A space right before "?" or "#" is encoded so that the path cannot end in a space, which
  // would be stripped when the URL is serialised and parsed again.
  const bool encode_last_space = end < in_.size() && !path.empty() && path.back() == ' ';
  if (encode_last_space) path.remove_suffix(1);
  append_percent_encoded(out_, path, EncodeSet::C0Control);
  if (encode_last_space) out_.append("%20");
  pos_ = end;
  query_and_fragment();
}

void UrlBuilder::shorten_path() {
  const std::string_view path = std::string_view(out_).substr(path_start_);
  // The drive of a file path is never removed: "file:///C:/.." stays on C:.
  if (scheme_kind_ == SchemeKind::File && path.size() == 3 && path[0] == '/' && is_alpha(path[1]) && path[2] == ':') {
    return;
  }
  const std::size_t slash = path.rfind('/');
  if (slash != kNpos) out_.resize(path_start_ + slash);
}

// Without a host, a path starting with an empty segment would read back as an authority,
// so such a path is written after "/.".
void UrlBuilder::end_path() {
  if (has_host_ || has_opaque_path_) return;
  if (out_.size() >= path_start_ + 2 && out_[path_start_] == '/' && out_[path_start_ + 1] == '/') {
    out_.insert(path_start_, "/.");
    path_start_ += 2;
  }
}

void UrlBuilder::query_and_fragment() {
  if (!at_end() && peek() == '?') {
    query_start_ = out_.size();
    out_.push_back('?');
    ++pos_;
    pos_ += append_percent_encoded(out_, in_.substr(pos_), special() ? EncodeSet::SpecialQuery : EncodeSet::Query,
                                   Delimiters::Hash);
  }
  if (!at_end() && peek() == '#') {
    fragment_start_ = out_.size();
    out_.push_back('#');
    append_percent_encoded(out_, in_.substr(pos_ + 1), EncodeSet::Fragment);
    pos_ = in_.size();
  }
}

}  // namespace url::detail
