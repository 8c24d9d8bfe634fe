// The deep link the launcher hands to the opener, built from a state entry and a link exactly as
// launch_app_with_url builds it; nothing is started. The input is three fields, one per line:
// the entry's protocol, its appOrigin, and the link (which may hold further lines).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "link_relay/launch.h"
#include "url/url.h"

namespace {

std::string_view next_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  link_relay::DesktopStateItem item;
  item.protocol = std::string(next_line(input));
  item.app_origin = std::string(next_line(input));
  item.executable_path = "/nonexistent";
  const auto deep_link = link_relay::make_deep_link(item, input);
  if (!deep_link) return 0;

  const std::string& href = *deep_link;
  const auto parsed = url::parse(href);
  fuzz::check(parsed.has_value() && parsed->href() == href, "the deep link is a URL in its own serialisation");
  // The opener gets it as one argument: it must open one of the product's schemes and hold no
  // control or non-ASCII bytes that a shell, a log or the receiving app could misread.
  fuzz::check(parsed->scheme().starts_with("vexlo"), "the deep link opens one of the product's schemes");
  // Whatever the link's path holds, it names no user, password or port of the deep link.
  fuzz::check(parsed->username().empty() && parsed->password().empty() && parsed->port().empty(),
              "the deep link's authority is a host alone");
  for (const char c : href) {
    const auto byte = static_cast<unsigned char>(c);
    fuzz::check(byte >= 0x20 && byte < 0x7F, "the deep link is printable ASCII");
  }
  return 0;
}
