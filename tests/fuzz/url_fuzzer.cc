// The URL parser with its round trip: whatever parses, on its own or against a base, serialises
// to an href that parses again to the same href. The launcher compares origins and builds deep
// links from serialisations, so a serialisation that reads back differently would route a link
// somewhere else.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "url/url.h"

namespace {

using link_relay::url::Url;

// Special with every component, file with a drive letter, and not special with a host.
const std::array<Url, 3>& bases() {
  static const std::array<Url, 3> parsed = {
      *link_relay::url::parse("https://user:pass@vexlo.test:8443/a/b/c?q=1#f"),
      *link_relay::url::parse("file:///C:/dir/file"),
      *link_relay::url::parse("vexlo://host/a/b?q#f"),
  };
  return parsed;
}

void round_trip(std::string_view input, const Url* base) {
  const auto url = link_relay::url::parse(input, base);
  if (!url) return;
  const std::string href(url->href());
  const auto again = link_relay::url::parse(href);
  fuzz::check(again.has_value(), "a serialised URL parses again");
  fuzz::check(again->href() == href, "a serialised URL parses again to itself");
  fuzz::check(again->origin() == url->origin(), "a serialised URL keeps its origin");
  // The accessors are offsets into the href; each must stay inside it.
  const std::size_t parts = url->protocol().size() + url->username().size() + url->password().size() +
                            url->host().size() + url->pathname().size() + url->search().size() +
                            url->hash().size();
  fuzz::check(parts <= href.size(), "the components lie within the href");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  round_trip(input, nullptr);
  for (const Url& base : bases()) round_trip(input, &base);
  return 0;
}
