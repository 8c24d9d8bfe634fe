/*
 * Serves getFontPreview and getFontPreviewAsync. Both read five arguments into a PreviewRequest,
 * render it through the catalogue, log any failure, and either give the SVG text as a string or
 * throw the one preview Error. The synchronous form does all of this on the JavaScript thread. The
 * async form reads its arguments there, renders in PreviewJob::execute on a worker, and turns the
 * outcome into a value or a thrown Error in settle, which the promise boundary then makes a
 * resolution or a rejection.
 */
#include "preview.h"

#include <memory>
#include <optional>
#include <string>

#include "base/narrow_to_float.h"
#include "base/result.h"
#include "catalogue/font_preview.h"
#include "font_error.h"
#include "module_log.h"
#include "napi/arguments.h"
#include "napi/async_job.h"
#include "napi/errors.h"
#include "napi/promise_boundary.h"
#include "napi/values.h"

namespace desktop_native {
namespace {

constexpr const char* kPreviewFailed = "Unable to fetch font preview.";

using font_lib::PreviewRequest;

PreviewRequest read_request(napi::CallContext& call) {
  PreviewRequest request;
  request.path = napi::read_string(call, 0);
  // The catalogue takes the size at single precision; the JavaScript number is narrowed here,
  // before any rendering.
  request.font_size = base::narrow_to_float(napi::read_number(call, 1));
  // JavaScript always passes the three names, so they go down as present even when empty.
  request.postscript = napi::read_string(call, 2);
  request.family = napi::read_string(call, 3);
  request.style = napi::read_string(call, 4);
  return request;
}

using PreviewResult = base::Result<std::string, font_lib::FontError>;

PreviewResult render(const PreviewRequest& request) {
  PreviewResult svg = font_lib::get_font_preview(request);
  // Both entry points go through here, so a failure is logged once, and on the worker thread for
  // the async form.
  if (!svg) log_preview_failure(request.path, svg.error());
  return svg;
}

// The app shows one message for any failure; what went wrong travels beside it.
[[noreturn]] void throw_preview_failure(napi_env env, const font_lib::FontError& error) {
  // Copied into a std::string so that a NUL-terminated pointer can be given as the Error's code.
  const std::string kind(error.kind_name());
  napi_value thrown = napi::make_error(env, kPreviewFailed, kind.c_str());
  // The catalogue's own text goes into the cause, while the message stays the same for every kind
  // of failure.
  napi::set_property(env, thrown, "cause", napi::make_error(env, error.display()));
  napi::throw_value(env, thrown);
}

struct PreviewJob final : napi::AsyncJob {
  // Input, set on the JavaScript thread.
  PreviewRequest request;
  // Output, set on the worker thread.
  std::optional<PreviewResult> svg;

  explicit PreviewJob(PreviewRequest input) : request(std::move(input)) {}

  void execute() override { svg.emplace(render(request)); }

  napi_value settle(napi_env env) override {
    // execute always fills svg unless it threw; an empty svg here raises an internal failure
    // instead of reading an outcome that is not there.
    check_invariant(svg.has_value(), "the preview job ended without an outcome");
    // Thrown on the JavaScript thread inside settle, so the promise is rejected with this very
    // Error.
    if (!*svg) throw_preview_failure(env, svg->error());
    return napi::make_string(env, svg->value());
  }
};

}  // namespace

napi_value get_font_preview(napi::CallContext& call) {
  const PreviewRequest request = read_request(call);
  const PreviewResult svg = render(request);
  if (!svg) throw_preview_failure(call.env(), svg.error());
  return napi::make_string(call.env(), svg.value());
}

napi_value get_font_preview_async(napi::CallContext& call) {
  // Held in an optional because it is filled inside the try, and the job can only be made after
  // it.
  std::optional<PreviewRequest> request;
  try {
    request = read_request(call);
  } catch (const napi::PendingJavaScriptException&) {
    return napi::reject_pending_exception(call.env());
  }
  return napi::queue_async_job(call.env(), "desktop_native::get_font_preview_async",
                               std::make_unique<PreviewJob>(std::move(*request)));
}

}  // namespace desktop_native
