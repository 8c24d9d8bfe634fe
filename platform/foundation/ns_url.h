// Linux stand-in for Foundation's NSURL, which does not exist there. Only what the launcher
// sends to it is here.
//
// Objective-C's nil becomes an empty std::optional. URLWithString: refuses what no RFC 3986
// URL can hold (the empty string, invalid UTF-8, spaces and other bytes at or below 0x20, and
// DEL); anything else is kept verbatim, as Foundation keeps the string it was given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class NSURL {
 public:
  [[nodiscard]] static std::optional<NSURL> URLWithString(std::string_view string);

  [[nodiscard]] const std::string& absoluteString() const noexcept { return string_; }

 private:
  explicit NSURL(std::string string) : string_(std::move(string)) {}

  std::string string_;
};
