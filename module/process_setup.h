// What the module sets up once per process, when it is first loaded: that it stays loaded, where
// the font agent may be, and where the catalogue's log goes.
#pragma once

namespace desktop_native {

// The first registration in the process does the work; later ones (worker threads) return at once.
void set_up_process_once();

}  // namespace desktop_native
