#include "fonts_async.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "catalogue/collection_progress.h"
#include "catalogue/font_catalogue.h"
#include "fonts.h"
#include "internal_failure.h"
#include "napi/arguments.h"
#include "napi/deferred.h"
#include "napi/dropped_promises.h"
#include "napi/errors.h"
#include "napi/loader.h"
#include "napi/promise_boundary.h"
#include "napi/status.h"
#include "napi/values.h"

namespace desktop_native {
namespace {

constexpr const char* kCallResource = "desktop_native::get_fonts_async";
constexpr const char* kUpdateResource = "desktop_native::fonts_update";
// Often enough for a progress bar to move, seldom enough to cost the app's thread nothing.
constexpr std::chrono::milliseconds kProgressInterval{250};

struct Progress {
  std::size_t done = 0;
  std::size_t total = 0;
};
// The host dropped the update before it ran (its environment went away first).
struct Dropped {};
// How the update ended for everyone waiting for it.
using Outcome = std::variant<std::shared_ptr<const napi::SharedText>, InternalFailure, Dropped>;
// What travels from the update's thread to one caller's JavaScript thread.
using Message = std::variant<Progress, Outcome>;

// One getFontsAsync call waiting for its update, with the thread-safe function (its channel)
// through which the update reaches the caller's thread. The channel owns it: it is made with the
// channel and deleted by the channel's finalizer, on the caller's JavaScript thread.
struct PendingCall {
  napi::Deferred deferred;
  bool wants_progress = false;
  napi_threadsafe_function channel = nullptr;
};

// The update under way and the calls waiting for it. A channel is called only while its call is
// listed here, and only under the lock; its finalizer unlists it under the same lock. So a channel
// that the host tears down with its environment (a worker that exits) is never called afterwards.
struct SharedUpdate {
  std::mutex mutex;
  bool running = false;
  std::vector<PendingCall*> waiting;
  std::optional<std::chrono::steady_clock::time_point> last_report;
};

SharedUpdate& shared_update() {
  // Never destroyed: the update's thread may still be running while the process exits.
  static auto* const update = new SharedUpdate;
  return *update;
}

// With the lock held. The queue has no bound, so this never blocks; it fails only while the host
// closes the channel, whose finalizer is about to unlist the call.
void send(PendingCall* call, Message message) noexcept {
  try {
    auto boxed = std::make_unique<Message>(std::move(message));
    if (napi::host().napi_call_threadsafe_function(call->channel, boxed.get(), napi_tsfn_nonblocking) ==
        napi_ok) {
      static_cast<void>(boxed.release());
    }
  } catch (...) {
    static_cast<void>(capture_internal_failure());
  }
}

// Called by the catalogue on the update's thread as files are read.
void report_progress(std::size_t done, std::size_t total) noexcept {
  SharedUpdate& update = shared_update();
  const auto now = std::chrono::steady_clock::now();
  const std::scoped_lock lock(update.mutex);
  const bool final_report = done >= total;
  if (!final_report && update.last_report && now - *update.last_report < kProgressInterval) return;
  update.last_report = now;
  for (PendingCall* call : update.waiting) {
    if (call->wants_progress) send(call, Progress{done, total});
  }
}

void finish(const Outcome& outcome) noexcept {
  SharedUpdate& update = shared_update();
  const std::scoped_lock lock(update.mutex);
  for (PendingCall* call : update.waiting) send(call, outcome);
  update.waiting.clear();
  update.running = false;
  update.last_report.reset();
}

// Lists the call; true when no update is under way, so the caller is to start one.
bool join(PendingCall* call) {
  SharedUpdate& update = shared_update();
  const std::scoped_lock lock(update.mutex);
  update.waiting.push_back(call);
  return !std::exchange(update.running, true);
}

void call_progress(napi_env env, napi_value callback, const Progress& progress) noexcept {
  const auto& host = napi::host();
  try {
    napi_value report = napi::make_object(env);
    napi::set_property(env, report, "filesDone", napi::make_number(env, static_cast<double>(progress.done)));
    napi::set_property(env, report, "filesTotal", napi::make_number(env, static_cast<double>(progress.total)));
    napi_value receiver = nullptr;
    napi::check_status(env, host.napi_get_undefined(env, &receiver), "napi_get_undefined");
    napi_value ignored = nullptr;
    const napi_status status = host.napi_call_function(env, receiver, callback, 1, &report, &ignored);
    if (status == napi_pending_exception) {
      // A callback that throws is the app's fault, reported as any callback's would be: as an
      // uncaught exception. The update goes on, and the promise still settles.
      napi_value exception = nullptr;
      if (host.napi_get_and_clear_last_exception(env, &exception) == napi_ok) {
        static_cast<void>(host.napi_fatal_exception(env, exception));
      }
      return;
    }
    napi::check_status(env, status, "napi_call_function");
  } catch (const napi::HostCannotRunJavaScript&) {
    // The caller's environment is shutting down; nobody is left to tell.
  } catch (...) {
    static_cast<void>(capture_internal_failure());
  }
}

void settle(napi_env env, PendingCall& call, const Outcome& outcome) noexcept {
  std::optional<InternalFailure> failure;
  if (const auto* raised = std::get_if<InternalFailure>(&outcome)) failure = *raised;
  napi::settle_promise(
      env, std::move(call.deferred), std::move(failure), [&outcome](napi_env settling_env) {
        if (std::holds_alternative<Dropped>(outcome))
          napi::throw_error(settling_env, napi::kDroppedMessage);
        return fonts_text(settling_env, std::get<std::shared_ptr<const napi::SharedText>>(outcome));
      });
}

// The channel's call into JavaScript, on the caller's thread.
void deliver(napi_env env, napi_value callback, void* context, void* data) noexcept {
  const std::unique_ptr<Message> message(static_cast<Message*>(data));
  // The channel is being torn down with its environment, and the call may be gone already.
  if (env == nullptr) return;
  auto& call = *static_cast<PendingCall*>(context);
  if (const auto* progress = std::get_if<Progress>(message.get())) {
    if (callback != nullptr) call_progress(env, callback, *progress);
    return;
  }
  settle(env, call, std::get<Outcome>(*message));
  // The last use of the channel: its finalizer then deletes the call.
  static_cast<void>(napi::host().napi_release_threadsafe_function(call.channel, napi_tsfn_release));
}

void channel_closed(napi_env /*env*/, void* data, void* /*hint*/) {
  auto* call = static_cast<PendingCall*>(data);
  {
    SharedUpdate& update = shared_update();
    const std::scoped_lock lock(update.mutex);
    std::erase(update.waiting, call);
  }
  // A deferred still held here (the environment went away first) goes as dropped.
  delete call;
}

struct UpdateWork {
  napi_async_work work = nullptr;
};

void run_update(napi_env /*env*/, void* /*data*/) noexcept {
  Outcome outcome = Dropped{};
  try {
    const font_lib::ScopedCollectionProgress progress(report_progress);
    // Prepared here, so that the caller's thread only wraps it in a string.
    outcome = prepare_fonts_text(font_lib::get_all_fonts_json_shared());
  } catch (...) {
    outcome = capture_internal_failure();
  }
  finish(outcome);
}

void update_completed(napi_env env, napi_status status, void* data) noexcept {
  const std::unique_ptr<UpdateWork> update(static_cast<UpdateWork*>(data));
  static_cast<void>(napi::host().napi_delete_async_work(env, update->work));
  // It never ran: whoever waits for it is told so rather than left pending.
  if (status == napi_cancelled) finish(Dropped{});
}

// On the JavaScript thread of the call that found no update under way.
void start_update(napi_env env) {
  const auto& host = napi::host();
  auto update = std::make_unique<UpdateWork>();
  try {
    napi::check_status(
        env,
        host.napi_create_async_work(env, nullptr, napi::make_string(env, kUpdateResource),
                                    run_update, update_completed, update.get(), &update->work),
        "napi_create_async_work");
    const napi_status queued = host.napi_queue_async_work(env, update->work);
    if (queued != napi_ok) {
      static_cast<void>(host.napi_delete_async_work(env, update->work));
      napi::check_status(env, queued, "napi_queue_async_work");
    }
    static_cast<void>(update.release());
  } catch (const napi::HostCannotRunJavaScript&) {
    finish(Dropped{});
  } catch (...) {
    finish(capture_internal_failure());
  }
}

}  // namespace

napi_value get_fonts_async(napi::CallContext& call) {
  const napi_env env = call.env();
  napi_value progress = nullptr;
  try {
    progress = napi::read_optional_function(call, 0);
  } catch (const napi::PendingJavaScriptException&) {
    return napi::reject_pending_exception(env);
  }
  auto [deferred, promise] = napi::Deferred::create(env);
  auto pending = std::make_unique<PendingCall>(PendingCall{std::move(deferred), progress != nullptr});
  try {
    // Referenced (the default): like queued work, a pending call keeps the event loop alive.
    napi::check_status(
        env,
        napi::host().napi_create_threadsafe_function(
            env, progress, nullptr, napi::make_string(env, kCallResource), 0, 1, pending.get(),
            channel_closed, pending.get(), deliver, &pending->channel),
        "napi_create_threadsafe_function");
  } catch (const napi::HostCannotRunJavaScript&) {
    throw;
  } catch (...) {
    napi::reject_for_failure(env, std::move(pending->deferred), capture_internal_failure());
    return promise;
  }
  PendingCall* listed = pending.release();
  if (join(listed)) start_update(env);
  return promise;
}

}  // namespace desktop_native
