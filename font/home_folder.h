// The home folder comes from the shared helper; this name stays only for the callers that still
// reach it through the catalogue's namespace.
#pragma once

#include "base/home_folder.h"

namespace font_lib {

using base::home_folder;

}  // namespace font_lib
