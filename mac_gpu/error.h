// An expected failure of a GPU or memory measurement: the platform did not give what was asked
// for. Returned as the error of a base::Result; faults are InternalFailure instead.
#pragma once

#include <string>

namespace mac_gpu {

struct Error {
  std::string text;
};

}  // namespace mac_gpu
