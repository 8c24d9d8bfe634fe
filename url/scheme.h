// The URL Standard's special schemes and their default ports.
#pragma once

#include <string_view>

#include "url/url.h"

namespace url::detail {

// `scheme` is already lower-case.
[[nodiscard]] constexpr SchemeKind classify_scheme(std::string_view scheme) noexcept {
  switch (scheme.size()) {
    case 2:
      return scheme == "ws" ? SchemeKind::Ws : SchemeKind::NotSpecial;
    case 3:
      if (scheme == "wss") return SchemeKind::Wss;
      return scheme == "ftp" ? SchemeKind::Ftp : SchemeKind::NotSpecial;
    case 4:
      if (scheme == "http") return SchemeKind::Http;
      return scheme == "file" ? SchemeKind::File : SchemeKind::NotSpecial;
    case 5:
      return scheme == "https" ? SchemeKind::Https : SchemeKind::NotSpecial;
    default:
      return SchemeKind::NotSpecial;
  }
}

// -1 for schemes without a default port (file and the non-special ones).
[[nodiscard]] constexpr long default_port(SchemeKind kind) noexcept {
  switch (kind) {
    case SchemeKind::Http:
    case SchemeKind::Ws:
      return 80;
    case SchemeKind::Https:
    case SchemeKind::Wss:
      return 443;
    case SchemeKind::Ftp:
      return 21;
    case SchemeKind::NotSpecial:
    case SchemeKind::File:
      break;
  }
  return -1;
}

}  // namespace url::detail
