// The URL parser with its round trip: whatever parses, on its own or against a base, serialises
// to an href that parses again to the same href. The launcher compares origins and builds deep
// links from serialisations, so a serialisation that reads back differently would route a link
// somewhere else. Hosts also go through UTS #46 on their own, which must be idempotent, and
// through Punycode, which must decode what it encodes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "url/idna.h"
#include "url/punycode.h"
#include "url/url.h"

namespace {

using url::Url;

// Special with every component, file with a drive letter, and not special with a host.
const std::array<Url, 3>& bases() {
  static const std::array<Url, 3> parsed = {
      *url::parse("https://user:pass@vexlo.test:8443/a/b/c?q=1#f"),
      *url::parse("file:///C:/dir/file"),
      *url::parse("vexlo://host/a/b?q#f"),
  };
  return parsed;
}

void round_trip(std::string_view input, const Url* base) {
  const auto url = url::parse(input, base);
  if (!url) return;
  const std::string href(url->href());
  const auto again = url::parse(href);
  fuzz::check(again.has_value(), "a serialised URL parses again");
  fuzz::check(again->href() == href, "a serialised URL parses again to itself");
  fuzz::check(again->origin() == url->origin(), "a serialised URL keeps its origin");
  // The accessors are offsets into the href; each must stay inside it.
  const std::size_t parts = url->protocol().size() + url->username().size() + url->password().size() +
                            url->host().size() + url->pathname().size() + url->search().size() +
                            url->hash().size();
  fuzz::check(parts <= href.size(), "the components lie within the href");
}

// The ASCII form of a domain is its own ASCII form: the launcher compares hosts that went
// through this processing once with hosts that went through it twice.
void domain_idempotent(std::string_view input) {
  const auto ascii = url::detail::domain_to_ascii(input);
  if (!ascii) return;
  const auto again = url::detail::domain_to_ascii(*ascii);
  fuzz::check(again.has_value(), "a domain's ASCII form processes again");
  fuzz::check(*again == *ascii, "a domain's ASCII form processes to itself");
}

void punycode_round_trip(std::string_view input) {
  std::u32string text;
  for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
    const auto unit = static_cast<char32_t>((static_cast<unsigned char>(input[i]) << 8) | static_cast<unsigned char>(input[i + 1]));
    text.push_back(unit % 4 == 0 ? unit % 0x80 : unit * 17 % 0x110000);
  }
  std::string encoded;
  if (!url::detail::punycode_encode(text, encoded)) return;
  const auto decoded = url::detail::punycode_decode(encoded);
  fuzz::check(decoded.has_value() && *decoded == text, "Punycode decodes what it encodes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  round_trip(input, nullptr);
  for (const Url& base : bases()) round_trip(input, &base);
  domain_idempotent(input);
  punycode_round_trip(input);
  return 0;
}
