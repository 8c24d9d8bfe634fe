// The JavaScript functions that query the font catalogue.
#pragma once

#include <node_api.h>

#include <memory>
#include <string>

#include "napi/call_context.h"
#include "napi/shared_text.h"

namespace desktop_native {

// A catalogue text made ready to become JavaScript strings without a copy (napi/shared_text.h):
// on any thread, and once per text however many times the catalogue hands out the same one.
[[nodiscard]] std::shared_ptr<const napi::SharedText> prepare_fonts_text(std::shared_ptr<const std::string> json);

// The JavaScript string of a prepared catalogue text: while the catalogue hands back the very same
// text, the very same string as last time in this environment. JavaScript thread only.
[[nodiscard]] napi_value fonts_text(napi_env env, const std::shared_ptr<const napi::SharedText>& text);

// getFonts(): the JSON text of the whole catalogue, brought up to date first.
napi_value get_fonts(napi::CallContext& call);
// getFontsModifiedAt(): seconds since 1970 of the last change, or null.
napi_value get_fonts_modified_at(napi::CallContext& call);
// getModifiedFonts(): the JSON text of the fonts the last change added or altered, or null.
napi_value get_modified_fonts(napi::CallContext& call);

}  // namespace desktop_native
