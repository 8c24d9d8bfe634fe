// The JavaScript function that renders a preview of one font face.
#pragma once

#include <node_api.h>

#include "napi/call_context.h"

namespace desktop_native {

// getFontPreview(path, fontSize, postscriptName, family, style): the SVG text of the face, with
// the size narrowed to single precision. Every failure of the catalogue throws the Error "Unable
// to fetch font preview.".
napi_value get_font_preview(napi::CallContext& call);

}  // namespace desktop_native
