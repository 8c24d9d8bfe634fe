// Entry of the parser and the states that pick how the rest of the input is read: scheme,
// no scheme (relative to the base), relative and file.
#include "url/host.h"
#include "url/input.h"
#include "url/scheme.h"
#include "url/url_builder.h"

namespace url {
namespace detail {
namespace {

constexpr bool is_alpha(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr bool is_scheme_char(char c) noexcept {
  return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// "C:" or "C|".
constexpr bool is_windows_drive_letter(std::string_view s) noexcept {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

constexpr bool starts_with_windows_drive_letter(std::string_view s) noexcept {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// The first segment of a file path written as "C:" (already normalised).
bool first_segment_is_drive_letter(std::string_view path) noexcept {
  return path.size() >= 3 && path[0] == '/' && is_alpha(path[1]) && path[2] == ':' &&
         (path.size() == 3 || path[3] == '/');
}

}  // namespace

base::Result<Url, ParseError> UrlBuilder::run() {
  // Reserves room for the input plus the base's href; percent-encoding can still grow the output
  // past this.
  out_.reserve(in_.size() + (base_ != nullptr ? base_->href_.size() : 0) + 8);

  std::size_t colon = kNpos;
  // A scheme starts with a letter and holds only scheme characters up to its first ':'; any other
  // character before that colon means no scheme, so "a b:c" and "1:x" are resolved against the
  // base.
  if (!in_.empty() && is_alpha(in_[0])) {
    for (std::size_t i = 1; i < in_.size(); ++i) {
      if (in_[i] == ':') {
        colon = i;
        break;
      }
      if (!is_scheme_char(in_[i])) break;
    }
  }
  Status status;
  if (colon == kNpos) {
    status = no_scheme();
  } else {
    out_.append(in_.data(), colon + 1);
    // The scheme is lower-cased in out_, leaving in_ as it was; scheme_kind_ is classified from
    // the lower-cased text.
    for (std::size_t i = 0; i < colon; ++i) {
      if (out_[i] >= 'A' && out_[i] <= 'Z') out_[i] = static_cast<char>(out_[i] | 0x20);
    }
    scheme_kind_ = classify_scheme(std::string_view(out_.data(), colon));
    scheme_end_ = colon;
    pos_ = colon + 1;
    status = after_scheme();
  }
  // A set Status is an error; otherwise finish packs the offsets into a Url.
  if (status) return base::unexpected(*status);
  return finish();
}

Status UrlBuilder::after_scheme() {
  mark_no_host();
  if (scheme_kind_ == SchemeKind::File) return file();
  if (special()) {
    const bool same_as_base = base_ != nullptr && base_->scheme() == std::string_view(out_.data(), scheme_end_);
    // A special scheme equal to the base's is read as relative to the base unless "//" follows.
    if (same_as_base && !(peek() == '/' && pos_ + 1 < in_.size() && in_[pos_ + 1] == '/')) return relative();
    while (peek() == '/' || peek() == '\\') ++pos_;
    return authority();
  }
  // A non-special scheme gets an authority only after "//"; one slash starts a path, and anything
  // else is an opaque path.
  if (peek() == '/') {
    ++pos_;
    if (peek() == '/') {
      ++pos_;
      return authority();
    }
    path();
    return std::nullopt;
  }
  opaque_path();
  return std::nullopt;
}

Status UrlBuilder::no_scheme() {
  if (base_ == nullptr) return ParseError::RelativeUrlWithoutBase;
  // Against a base with an opaque path, only a reference starting with '#' is allowed: the base's
  // href up to its fragment is reused along with all its offsets, and only the fragment is read
  // from the input.
  if (base_->has_opaque_path_) {
    if (peek() != '#') return ParseError::RelativeUrlWithCannotBeABaseBase;
    const std::size_t keep = base_->fragment_start_ == Url::kAbsent ? base_->href_.size() : base_->fragment_start_;
    out_.assign(base_->href_, 0, keep);
    scheme_end_ = base_->scheme_end_;
    username_end_ = base_->username_end_;
    host_start_ = base_->host_start_;
    host_end_ = base_->host_end_;
    path_start_ = base_->path_start_;
    if (base_->query_start_ != Url::kAbsent) query_start_ = base_->query_start_;
    scheme_kind_ = base_->scheme_kind_;
    has_host_ = base_->has_host_;
    has_opaque_path_ = true;
    query_and_fragment();
    return std::nullopt;
  }
  // Otherwise only the base's scheme and ':' are kept at first; file() and relative() decide how
  // much more of the base to copy.
  out_.assign(base_->href_, 0, base_->scheme_end_ + std::size_t{1});
  scheme_end_ = base_->scheme_end_;
  scheme_kind_ = base_->scheme_kind_;
  mark_no_host();
  return scheme_kind_ == SchemeKind::File ? file() : relative();
}

Status UrlBuilder::relative() {
  // A backslash counts as a slash only for special schemes.
  const bool slash = !at_end() && (peek() == '/' || (special() && peek() == '\\'));
  if (slash) {
    ++pos_;
    if (special() && (peek() == '/' || peek() == '\\')) {
      while (peek() == '/' || peek() == '\\') ++pos_;
      return authority();
    }
    if (!special() && peek() == '/') {
      ++pos_;
      return authority();
    }
    // A single slash keeps the base's authority and replaces its whole path.
    copy_base_authority();
    path();
    return std::nullopt;
  }
  // continue_base_path handles an empty reference and one starting with '?' or '#'; otherwise
  // shorten_path trims the copied base path before path() reads the reference.
  if (!continue_base_path()) {
    shorten_path();
    path();
  }
  return std::nullopt;
}

Status UrlBuilder::file() {
  const bool base_is_file = base_ != nullptr && base_->scheme_kind_ == SchemeKind::File;
  if (peek() == '/' || peek() == '\\') {
    ++pos_;
    if (peek() == '/' || peek() == '\\') {
      ++pos_;
      return file_host();
    }
    if (base_is_file) {
      copy_base_authority();
      const std::string_view base_path = base_->pathname();
      // A reference with one slash keeps the base's leading "/C:" in front of its path, unless the
      // reference starts with a drive letter of its own.
      if (!starts_with_windows_drive_letter(in_.substr(pos_)) && first_segment_is_drive_letter(base_path)) {
        out_.append(base_path.substr(0, 3));
      }
    } else {
      // Without a file base the URL gets an empty host, written as "//".
      out_.append("//");
      has_host_ = true;
      mark_no_host();
    }
    path();
    return std::nullopt;
  }
  if (!base_is_file) {
    out_.append("//");
    has_host_ = true;
    mark_no_host();
    path();
    return std::nullopt;
  }
  if (!continue_base_path()) {
    // A drive letter in a relative reference replaces the whole base path, not its last segment.
    if (starts_with_windows_drive_letter(in_.substr(pos_))) {
      // Truncating to path_start_ drops the whole copied base path.
      out_.resize(path_start_);
    } else {
      shorten_path();
    }
    path();
  }
  return std::nullopt;
}

Status UrlBuilder::file_host() {
  std::size_t end = pos_;
  while (end < in_.size() && in_[end] != '/' && in_[end] != '\\' && in_[end] != '?' && in_[end] != '#') ++end;
  const std::string_view buffer = in_.substr(pos_, end - pos_);
  out_.append("//");
  has_host_ = true;
  mark_no_host();
  // "file://C:/x" names a drive, not a host; the letter is read again as the first segment.
  if (is_windows_drive_letter(buffer)) {
    path();
    return std::nullopt;
  }
  if (!buffer.empty()) {
    if (const Status status = append_host(out_, buffer, true)) return status;
    // The host is compared as append_host wrote it into out_, and "localhost" is removed, which
    // leaves an empty host.
    if (std::string_view(out_).substr(host_start_) == "localhost") out_.resize(host_start_);
  }
  host_end_ = out_.size();
  // pos_ moves past the host only now, so the drive-letter case above leaves the letter for path()
  // to read.
  pos_ = end;
  path_start();
  return std::nullopt;
}

void UrlBuilder::copy_base_authority() {
  // A base without a host has no "//", so only its scheme and ':' are copied.
  const std::size_t end = base_->has_host_ ? base_->path_start_ : base_->scheme_end_ + std::size_t{1};
  out_.assign(base_->href_, 0, end);
  has_host_ = base_->has_host_;
  username_end_ = base_->username_end_;
  host_start_ = base_->host_start_;
  host_end_ = base_->host_end_;
  path_start_ = out_.size();
}

void UrlBuilder::copy_base_path() { out_.append(base_->pathname()); }

bool UrlBuilder::continue_base_path() {
  copy_base_authority();
  copy_base_path();
  // An empty or fragment-only reference keeps the base's path and query; one starting with '?'
  // keeps only the path, and query_and_fragment reads the new query.
  if (at_end() || peek() == '#') {
    end_path();
    copy_base_query();
    query_and_fragment();
    return true;
  }
  if (peek() == '?') {
    end_path();
    query_and_fragment();
    return true;
  }
  return false;
}

void UrlBuilder::copy_base_query() {
  if (base_->query_start_ == Url::kAbsent) return;
  const std::size_t end = base_->fragment_start_ == Url::kAbsent ? base_->href_.size() : base_->fragment_start_;
  query_start_ = out_.size();
  out_.append(base_->href_, base_->query_start_, end - base_->query_start_);
}

base::Result<Url, ParseError> UrlBuilder::finish() {
  // Offsets are stored in 32 bits with kAbsent as the absent marker, so an href reaching kAbsent
  // bytes could not be indexed.
  if (out_.size() >= Url::kAbsent) return base::unexpected(ParseError::Overflow);
  const auto offset = [](std::size_t value) {
    return value == kNpos ? Url::kAbsent : static_cast<std::uint32_t>(value);
  };
  Url url;
  url.href_ = std::move(out_);
  url.scheme_end_ = offset(scheme_end_);
  url.username_end_ = offset(username_end_);
  url.host_start_ = offset(host_start_);
  url.host_end_ = offset(host_end_);
  url.path_start_ = offset(path_start_);
  url.query_start_ = offset(query_start_);
  url.fragment_start_ = offset(fragment_start_);
  url.scheme_kind_ = scheme_kind_;
  url.has_host_ = has_host_;
  url.has_opaque_path_ = has_opaque_path_;
  return url;
}

}  // namespace detail

base::Result<Url, ParseError> parse(std::string_view input, const Url* base) {
  // Offsets are 32-bit; the href is checked again once written, as encoding can grow it.
  if (input.size() >= UINT32_MAX) return base::unexpected(ParseError::Overflow);
  std::string storage;
  // storage must outlive builder, because prepare_input may return a view into it.
  detail::UrlBuilder builder(detail::prepare_input(input, storage), base);
  return builder.run();
}

}  // namespace url
