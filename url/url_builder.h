// The parser's working state: the href being written and the offsets that become a Url.
// parser.cc holds the scheme-level states (scheme, relative, file), components.cc the
// authority, path, query and fragment; both write straight into one reserved buffer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace url::detail {

using Status = std::optional<ParseError>;

class UrlBuilder {
 public:
  UrlBuilder(std::string_view input, const Url* base) : in_(input), base_(base) {}

  [[nodiscard]] base::Result<Url, ParseError> run();

 private:
  static constexpr std::size_t kNpos = std::string_view::npos;

  // parser.cc
  [[nodiscard]] Status after_scheme();
  [[nodiscard]] Status no_scheme();
  [[nodiscard]] Status relative();
  [[nodiscard]] Status file();
  [[nodiscard]] Status file_host();
  void copy_base_authority();
  void copy_base_path();
  void copy_base_query();
  // A reference without a path of its own keeps the base's: copies the base's authority and path,
  // and when the input holds no more than a query or a fragment, reads them (the base's query
  // staying unless a new one is given) and answers true. Otherwise the caller reads the path,
  // which replaces part of the copied one.
  [[nodiscard]] bool continue_base_path();
  [[nodiscard]] base::Result<Url, ParseError> finish();

  // components.cc
  [[nodiscard]] Status authority();
  [[nodiscard]] Status host_and_port(std::string_view host_port);
  void path_start();
  void path();
  void opaque_path();
  void shorten_path();
  void end_path();
  void query_and_fragment();
  void mark_no_host();

  [[nodiscard]] bool special() const noexcept { return scheme_kind_ != SchemeKind::NotSpecial; }
  [[nodiscard]] char peek() const noexcept { return pos_ < in_.size() ? in_[pos_] : '\0'; }
  [[nodiscard]] bool at_end() const noexcept { return pos_ >= in_.size(); }

  std::string_view in_;
  std::size_t pos_ = 0;
  const Url* base_;

  std::string out_;
  std::size_t scheme_end_ = 0;
  std::size_t username_end_ = 0;
  std::size_t host_start_ = 0;
  std::size_t host_end_ = 0;
  std::size_t path_start_ = 0;
  std::size_t query_start_ = kNpos;
  std::size_t fragment_start_ = kNpos;
  SchemeKind scheme_kind_ = SchemeKind::NotSpecial;
  bool has_host_ = false;
  bool has_opaque_path_ = false;
};

}  // namespace url::detail
