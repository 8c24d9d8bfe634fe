// The one result type: a value, or the error that stopped the operation. Each area keeps its own
// error type (FontError, AppLinkError, mac_gpu::Error, ...).
//
// tl::expected has std::expected's interface; libstdc++'s std::expected needs a compiler newer
// than the clang 14 that builds the fuzz targets. When both compilers offer std::expected, this
// alias is the one line to change.
#pragma once

#include <tl/expected.hpp>

namespace base {

template <class T, class E>
using Result = tl::expected<T, E>;

using tl::unexpected;

}  // namespace base
