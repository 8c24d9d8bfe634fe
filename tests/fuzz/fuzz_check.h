// Property checks of the fuzz targets. A broken property must end the run the way a sanitizer
// report does, so that libFuzzer keeps the input as a crash artefact.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property violated: %s\n", property);
  std::abort();
}

}  // namespace fuzz
