/*
 * Implements JsonReader as a cursor over text_. peek classifies the next value by its first byte,
 * and each read or skip method consumes exactly one value and advances pos_. enter and next_in
 * track the open containers through depth_ and the single first_ flag. Every fault goes through
 * fail, which clears ok_ for good, so later calls answer false or Invalid.
 */
#include "link_relay/json_reader.h"

#include "base/utf8.h"

namespace link_relay {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Only the four JSON white-space bytes count; a form feed stays put and later fails as an invalid
// value.
void JsonReader::skip_space() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++pos_;
  }
}

JsonReader::Kind JsonReader::peek() {
  if (!ok_) return Kind::Invalid;
  skip_space();
  if (pos_ >= text_.size()) return Kind::Invalid;
  // Only the first byte is looked at: "nul" is reported as Null and then rejected by read_literal.
  switch (text_[pos_]) {
    case '{': return Kind::Object;
    case '[': return Kind::Array;
    case '"': return Kind::String;
    case 't': return Kind::True;
    case 'f': return Kind::False;
    case 'n': return Kind::Null;
    default: return text_[pos_] == '-' || is_digit(text_[pos_]) ? Kind::Number : Kind::Invalid;
  }
}

bool JsonReader::at_end() {
  skip_space();
  return ok_ && pos_ == text_.size();
}

bool JsonReader::read_literal(std::string_view literal) {
  if (text_.substr(pos_, literal.size()) != literal) return fail();
  pos_ += literal.size();
  return true;
}

bool JsonReader::read_bool(bool& out) {
  const Kind kind = peek();
  if (kind == Kind::True && read_literal("true")) {
    out = true;
    return true;
  }
  if (kind == Kind::False && read_literal("false")) {
    out = false;
    return true;
  }
  return fail();
}

bool JsonReader::read_null() { return peek() == Kind::Null ? read_literal("null") : fail(); }

bool JsonReader::skip_number() {
  const std::size_t start = pos_;
  if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
  if (pos_ >= text_.size() || !is_digit(text_[pos_])) return fail();
  // A leading zero stands alone. In "012" only "0" is consumed, and the stray "12" then fails
  // where a comma or closing bracket is expected.
  if (text_[pos_] == '0') {
    ++pos_;
  } else {
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  }
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) return fail();
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) return fail();
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  }
  // Always true here, since a digit was consumed. "-0.5e+3" passes, while "1." and "1e" fail.
  return pos_ > start;
}

bool JsonReader::read_hex4(unsigned& out) {
  if (text_.size() - pos_ < 4) return fail();
  out = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text_[pos_++];
    unsigned digit = 0;
    if (is_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return fail();
    }
    // For example, "00e9" gives ((0*16+0)*16+14)*16+9 = 233.
    out = out * 16 + digit;
  }
  return true;
}

// After the backslash. A surrogate must come in a pair: a lone one has no UTF-8 form.
bool JsonReader::read_escape(std::string& out) {
  if (pos_ >= text_.size()) return fail();
  const char c = text_[pos_++];
  switch (c) {
    case '"': out.push_back('"'); return true;
    case '\\': out.push_back('\\'); return true;
    case '/': out.push_back('/'); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'u': break;
    default: return fail();
  }
  unsigned code_point = 0;
  if (!read_hex4(code_point)) return false;
  if (code_point >= 0xDC00 && code_point <= 0xDFFF) return fail();
  if (code_point >= 0xD800 && code_point <= 0xDBFF) {
    unsigned low = 0;
    if (text_.substr(pos_, 2) != "\\u") return fail();
    pos_ += 2;
    if (!read_hex4(low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return fail();
    // For example, D801 followed by DC37 gives 0x10000 + (1 << 10) + 0x37 = 0x10437.
    code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
  }
  base::append_utf8(out, code_point);
  return true;
}

bool JsonReader::read_string(std::string& out) {
  if (peek() != Kind::String) return fail();
  ++pos_;
  // Cleared first, because callers reuse one string across keys.
  out.clear();
  while (pos_ < text_.size()) {
    // Plain bytes are taken in runs: a skipped 100 MB string must cost little.
    std::size_t run_end = pos_;
    while (run_end < text_.size()) {
      const auto byte = static_cast<unsigned char>(text_[run_end]);
      // A run stops at the closing quote, a backslash, a control byte or the first byte of a
      // multibyte sequence.
      if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) break;
      ++run_end;
    }
    out.append(text_.substr(pos_, run_end - pos_));
    pos_ = run_end;
    if (pos_ >= text_.size()) break;
    const auto byte = static_cast<unsigned char>(text_[pos_]);
    if (byte == '"') {
      ++pos_;
      return true;
    }
    if (byte == '\\') {
      ++pos_;
      if (!read_escape(out)) return false;
    } else if (byte < 0x20) {
      return fail();
    } else {
      // Non-ASCII bytes are checked as one UTF-8 sequence and copied unchanged.
      const base::DecodedCodePoint decoded = base::decode_code_point(text_, pos_);
      if (!decoded.valid) return fail();
      out.append(text_.substr(pos_, decoded.length));
      pos_ += decoded.length;
    }
  }
  return fail();
}

bool JsonReader::enter(char open) {
  skip_space();
  if (!ok_ || pos_ >= text_.size() || text_[pos_] != open) return fail();
  // depth_ rises before the check, so with a max_depth of 128 the 129th container open at once
  // fails.
  if (++depth_ > max_depth_) return fail();
  ++pos_;
  // When a bracket later closes this container, first_ is left false. That is right for the
  // parent, since the closed container was one of the parent's values.
  first_ = true;
  return true;
}

bool JsonReader::enter_object() { return enter('{'); }
bool JsonReader::enter_array() { return enter('['); }

// Reads past the "," before the next value, or past the closing bracket (answering false).
bool JsonReader::next_in(char close, bool& first) {
  if (!ok_) return false;
  skip_space();
  if (pos_ >= text_.size()) return fail();
  // An empty container closes at once. A comma right after the opening bracket is let through here
  // and fails when the value is read.
  if (text_[pos_] == close && first) {
    ++pos_;
    --depth_;
    first_ = false;
    return false;
  }
  if (!first) {
    if (text_[pos_] == close) {
      ++pos_;
      --depth_;
      first_ = false;
      return false;
    }
    // After a value, only a comma or the closing bracket may follow. "[1,]" gets past the comma
    // and then fails on the missing value.
    if (text_[pos_] != ',') return fail();
    ++pos_;
  }
  first = false;
  return true;
}

bool JsonReader::next_member(std::string& key) {
  // Cleared here because reading a scalar value leaves first_ untouched, and the next call must
  // then expect a comma.
  bool first = first_;
  first_ = false;
  if (!next_in('}', first)) return false;
  if (!read_string(key)) return false;
  skip_space();
  // White space before the colon is skipped here; white space after it is skipped by the value's
  // reader.
  if (pos_ >= text_.size() || text_[pos_] != ':') return fail();
  ++pos_;
  return true;
}

bool JsonReader::next_element() {
  bool first = first_;
  first_ = false;
  return next_in(']', first);
}

// Recursion goes one level per container and is bounded by max_depth through enter.
bool JsonReader::skip_value() {
  std::string scratch;
  switch (peek()) {
    case Kind::Object:
      if (!enter_object()) return false;
      while (next_member(scratch)) {
        if (!skip_value()) return false;
      }
      return ok_;
    case Kind::Array:
      if (!enter_array()) return false;
      while (next_element()) {
        if (!skip_value()) return false;
      }
      return ok_;
    case Kind::String: return read_string(scratch);
    case Kind::Number: return skip_number();
    case Kind::True: return read_literal("true");
    case Kind::False: return read_literal("false");
    case Kind::Null: return read_literal("null");
    case Kind::Invalid: return fail();
  }
  return fail();
}

}  // namespace link_relay
