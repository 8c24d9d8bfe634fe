// The launcher's reader of desktop_state.json, which the desktop app writes and the launcher
// must survive in any shape: nesting, size, encoding and types are all the file's to choose.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "link_relay/desktop_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static_cast<void>(link_relay::parse_desktop_state(text));
  return 0;
}
