#include "utf8_lossy.h"

#include "link_relay/utf8.h"

namespace universal_links {

std::string utf8_lossy(std::string_view bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    std::size_t subpart = 1;
    if (const std::size_t length = link_relay::utf8_sequence_length(bytes, offset, &subpart)) {
      out.append(bytes.substr(offset, length));
      offset += length;
    } else {
      // The maximal subpart goes as one replacement; the byte that broke it is read again.
      out.append(kReplacement);
      offset += subpart;
    }
  }
  return out;
}

}  // namespace universal_links
