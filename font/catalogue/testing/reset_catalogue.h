// For tests and benchmarks only, and linked only into them (target font_catalogue_testing): starts
// the catalogue's process-wide state over.
#pragma once

namespace font_lib {

// Forgets the catalogue and what the agent lookups logged, so the next use builds the catalogue
// again as a new process would (from the cache file or from scratch).
void reset_catalogue_for_testing();

}  // namespace font_lib
