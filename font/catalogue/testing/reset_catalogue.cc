/*
 * Starts the process-wide catalogue state over, clearing each part under its own lock.
 */
#include "catalogue/testing/reset_catalogue.h"

#include <mutex>

#include "catalogue/process_state.h"

namespace font_lib {

void reset_catalogue_for_testing() {
  ProcessCatalogue& state = process_catalogue();
  const std::lock_guard lock(state.mutex);
  state.catalogue.reset();
  // Taken while the catalogue lock is still held.
  AgentLookups& lookups = agent_lookups();
  const std::scoped_lock lookups_lock(lookups.mutex);
  lookups.last_found.reset();
  lookups.missing_said = false;
}

}  // namespace font_lib
