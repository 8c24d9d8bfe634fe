// The JavaScript functions that query the font catalogue.
#pragma once

#include <node_api.h>

#include <memory>
#include <string>

#include "napi/call_context.h"

namespace desktop_native {

// The JavaScript string of a catalogue text: while the catalogue hands back the very same text,
// the very same string as last time in this environment. JavaScript thread only.
napi_value fonts_text(napi_env env, std::shared_ptr<const std::string> json);

// getFonts(): the JSON text of the whole catalogue, brought up to date first.
napi_value get_fonts(napi::CallContext& call);
// getFontsModifiedAt(): seconds since 1970 of the last change, or null.
napi_value get_fonts_modified_at(napi::CallContext& call);
// getModifiedFonts(): the JSON text of the fonts the last change added or altered, or null.
napi_value get_modified_fonts(napi::CallContext& call);

}  // namespace desktop_native
