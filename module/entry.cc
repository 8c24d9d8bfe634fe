// The module entry: one line per JavaScript function, in the order of the export table.
#include <node_api.h>

#include "fonts.h"
#include "fonts_async.h"
#include "gpu_data.h"
#include "napi/boundary.h"
#include "napi/loader.h"
#include "napi/registration.h"
#include "preview.h"
#include "process_setup.h"
#ifdef DESKTOP_NATIVE_TEST_HOOKS
#include "test_hooks.h"
#endif

// The host calls this for each environment that loads the module (the main thread and each
// worker), so every step below runs once per load and fills in that environment's own exports
// object.
extern "C" NAPI_MODULE_EXPORT napi_value napi_register_module_v1(napi_env env, napi_value exports) {
  using namespace desktop_native;
  using napi::synchronous;
  // Runs before any function is exported, so nothing JavaScript can call gets ahead of it.
  set_up_process_once();
  napi::resolve_once(env);
  // Each entry gives the JavaScript name, a resource name, and the wrapped function; the
  // promise-returning functions make their promises themselves. The five test hooks exist only in
  // builds that define DESKTOP_NATIVE_TEST_HOOKS.
  napi::Exporter(env, exports)
      .add("getFonts", "desktop_native::get_fonts", synchronous<get_fonts>)
      .add("getFontPreview", "desktop_native::get_font_preview", synchronous<get_font_preview>)
      .add("getFontsModifiedAt", "desktop_native::get_fonts_modified_at",
           synchronous<get_fonts_modified_at>)
      .add("getModifiedFonts", "desktop_native::get_modified_fonts", synchronous<get_modified_fonts>)
      .add("getMacOsGpuData", "desktop_native::get_macos_gpu_data", synchronous<get_macos_gpu_data>)
      .add("getFontsAsync", "desktop_native::get_fonts_async", synchronous<get_fonts_async>)
      .add("getFontPreviewAsync", "desktop_native::get_font_preview_async",
           synchronous<get_font_preview_async>)
#ifdef DESKTOP_NATIVE_TEST_HOOKS
      .add("__triggerInternalFailure", "desktop_native::trigger_internal_failure",
           synchronous<trigger_internal_failure>)
      .add("__readArguments", "desktop_native::read_arguments", synchronous<read_arguments>)
      .add("__nodeApiResolutions", "desktop_native::node_api_resolutions",
           synchronous<node_api_resolutions>)
      .add("__runTestJob", "desktop_native::run_test_job", synchronous<run_test_job>)
      .add("__setAgentTimeLimits", "desktop_native::set_agent_time_limits", synchronous<set_agent_time_limits>)
#endif
      ;
  // The host takes the returned value as the module's exports, so returning the object given keeps
  // the properties added above.
  return exports;
}
