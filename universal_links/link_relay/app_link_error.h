// The launcher's error kinds and their one-line rendering for log records.
#pragma once

#include <cstddef>
#include <string>
#include <system_error>
#include <variant>

#include "url/url.h"

namespace link_relay {

struct AppLinkError {
  // The link (or the deep link built from it) is not a valid absolute URL.
  struct InvalidUrlParameter {
    url::ParseError error;
  };
  // The state entry cannot yield a valid deep link.
  struct InvalidAppConfiguration {
    std::string message;
  };
  // The entry's executable path does not exist.
  struct AppNotFound {};
  // The opener process could not be started.
  struct AppSpawnFailed {
    std::error_code error;
    std::size_t argument_bytes = 0;  // the deep link's length, which E2BIG is about; not rendered
  };

  std::variant<InvalidUrlParameter, InvalidAppConfiguration, AppNotFound, AppSpawnFailed> kind;
};

// The kind name, then its value in parentheses when it carries one:
//   InvalidUrlParameter(RelativeUrlWithoutBase)
//   InvalidAppConfiguration("missing protocol")
//   AppNotFound
//   AppSpawnFailed(2, generic, "No such file or directory")
// Quoted texts escape backslash, double quote and control characters.
[[nodiscard]] std::string render(const AppLinkError& error);

}  // namespace link_relay
