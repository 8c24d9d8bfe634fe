// A strict reader of JSON text (RFC 8259) for the desktop state file, which the launcher reads on
// every link: small, and without the shared libraries a general JSON library would load at every
// start. It reads the text front to back and stops at the first fault; the caller takes the
// values it knows and skips the rest, and nothing is kept but what the caller copies out.
//
// Skipped values are checked as fully as read ones (grammar, UTF-8, escapes, nesting), but a
// number is only checked against the grammar: one beyond 64 bits or a double's range is still
// valid JSON, and under a key that is skipped it costs nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace link_relay {

class JsonReader {
 public:
  enum class Kind { Object, Array, String, Number, True, False, Null, Invalid };

  // `max_depth` counts the containers open at once, the outermost included.
  JsonReader(std::string_view text, std::size_t max_depth) : text_(text), max_depth_(max_depth) {}

  // The kind of the next value (white space skipped), without reading it.
  [[nodiscard]] Kind peek();

  [[nodiscard]] bool read_string(std::string& out);
  [[nodiscard]] bool read_bool(bool& out);
  [[nodiscard]] bool read_null();
  [[nodiscard]] bool skip_value();

  // Objects and arrays: enter, then loop on next_member / next_element until it gives false with
  // ok() still true (the container ended), reading or skipping one value after each.
  [[nodiscard]] bool enter_object();
  [[nodiscard]] bool next_member(std::string& key);
  [[nodiscard]] bool enter_array();
  [[nodiscard]] bool next_element();

  // True while no fault was met.
  [[nodiscard]] bool ok() const noexcept { return ok_; }
  // Only white space is left.
  [[nodiscard]] bool at_end();

 private:
  bool fail() {
    ok_ = false;
    return false;
  }
  void skip_space();
  bool enter(char open);
  bool next_in(char close, bool& first);
  bool read_literal(std::string_view literal);
  bool skip_number();
  bool read_escape(std::string& out);
  bool read_hex4(unsigned& out);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  std::size_t max_depth_;
  bool first_ = true;  // no element read yet in the innermost open container
  bool ok_ = true;
};

}  // namespace link_relay
