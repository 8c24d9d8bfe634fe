// The agent's output is decoded leniently by the shared helper; this name stays only for the
// callers that still reach it through the catalogue's namespace.
#pragma once

#include "base/utf8.h"

namespace font_lib {

using base::utf8_lossy;

}  // namespace font_lib
