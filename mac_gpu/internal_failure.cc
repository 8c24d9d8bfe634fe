/*
 * Throws InternalFailure carrying the caller's text and source location.
 */
#include "mac_gpu/internal_failure.h"

namespace mac_gpu {

void fail(const std::string& text, base::SourceLocation where) {
  throw InternalFailure(text, where);
}

}  // namespace mac_gpu
