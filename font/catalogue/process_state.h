// The catalogue's process-wide state, all of it: the catalogue itself (CACHE) and what the
// agent lookups have said. Product code reaches it only through lock_catalogue() and
// find_agent(); it is declared here, apart from them, for the test seam
// (catalogue/testing/reset_catalogue.h) that starts it over as a new process would.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "catalogue/catalogue.h"

namespace font_lib {

// CACHE: the one catalogue of the process behind its one lock, built on first use.
struct ProcessCatalogue {
  std::mutex mutex;
  std::optional<Catalogue> catalogue;
};
[[nodiscard]] ProcessCatalogue& process_catalogue();

// Which agent the last lookup found, and whether its absence has been logged already.
struct AgentLookups {
  std::mutex mutex;
  std::optional<std::string> last_found;
  bool missing_said = false;
};
[[nodiscard]] AgentLookups& agent_lookups();

}  // namespace font_lib
