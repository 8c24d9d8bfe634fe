// The JavaScript functions that render a preview of one font face.
#pragma once

#include <node_api.h>

#include "napi/call_context.h"

namespace desktop_native {

// getFontPreview(path, fontSize, postscriptName, family, style): the SVG text of the face, with
// the size narrowed to single precision. Every failure of the catalogue throws the Error "Unable
// to fetch font preview.", whose "code" names the catalogue's error kind and whose "cause" is an
// Error with the catalogue's text.
napi_value get_font_preview(napi::CallContext& call);

// getFontPreviewAsync(...): the same, as a promise, with the work on a worker thread of the host;
// its argument errors reject the promise.
napi_value get_font_preview_async(napi::CallContext& call);

}  // namespace desktop_native
