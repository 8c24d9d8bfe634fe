// The AppKit side of start-up, reached from main through a C interface: creates the shared
// application, installs the one AppDelegate, and arms the 5-second safety exit so that the
// launcher quits even when no link ever arrives.
#pragma once

extern "C" void initialize_nsapp();
