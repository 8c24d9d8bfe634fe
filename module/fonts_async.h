// getFontsAsync: getFonts as a promise, with the catalogue's update on a worker thread of the
// host and, on request, progress reports while files are being read.
#pragma once

#include <node_api.h>

#include "napi/call_context.h"

namespace desktop_native {

// getFontsAsync(progress?): a promise, returned at once, of the very text getFonts() gives.
// Calls that arrive while an update runs, from any JavaScript thread of the process, wait for
// that update rather than starting one of their own. `progress`, when given, is called on the
// caller's thread with {filesDone, filesTotal} while files are being read, at most a few times a
// second, the last time with filesDone equal to filesTotal.
napi_value get_fonts_async(napi::CallContext& call);

}  // namespace desktop_native
