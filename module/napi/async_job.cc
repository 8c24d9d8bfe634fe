/*
 * Runs an AsyncJob on the host's worker pool behind a promise. queue_async_job makes the promise
 * and its Deferred, packs them with the job into a heap JobRecord, and hands the record to the
 * host once the work item is queued. execute_job runs the job on a worker and keeps anything it
 * throws as a failure. complete_job takes the record back on the JavaScript thread, deletes the
 * work item and passes the failure, or else the job's settle, to settle_promise.
 */
#include "napi/async_job.h"

#include <optional>
#include <string>
#include <utility>

#include "internal_failure.h"
#include "napi/deferred.h"
#include "napi/loader.h"
#include "napi/promise_boundary.h"
#include "napi/status.h"
#include "napi/values.h"

namespace desktop_native::napi {
namespace {

// Owned by the host from queueing until the complete step, which takes it back.
struct JobRecord {
  JobRecord(std::unique_ptr<AsyncJob> queued_job, Deferred settling) noexcept
      : job(std::move(queued_job)), deferred(std::move(settling)) {}

  std::unique_ptr<AsyncJob> job;
  Deferred deferred;
  napi_async_work work = nullptr;
  // Set on the worker thread when execute threw.
  std::optional<InternalFailure> failure;
};

// The callback is noexcept, so an escaping exception would end the process; the failure is only
// read later, by complete_job, after the host has finished with this thread.
void execute_job(napi_env /*env*/, void* data) noexcept {
  auto& record = *static_cast<JobRecord*>(data);
  try {
    record.job->execute();
  } catch (...) {
    record.failure = capture_internal_failure();
  }
}

// `where` defaults to the caller's location, so the failure points at the step that failed rather
// than at this helper.
std::optional<InternalFailure> status_failure(
    napi_status status, const char* what,
    base::SourceLocation where = base::SourceLocation::current()) {
  if (status == napi_ok) return std::nullopt;
  return make_internal_failure(
      std::string(what) + " with status " + std::to_string(static_cast<int>(status)), where);
}

void complete_job(napi_env env, napi_status status, void* data) noexcept {
  // Owning the record from the first line frees the job and the Deferred on every path, the
  // cancelled return included.
  std::unique_ptr<JobRecord> record(static_cast<JobRecord*>(data));
  const napi_status deleted = napi::host().napi_delete_async_work(env, record->work);
  // The job never ran. Its deferred is dropped with the record and rejected as such.
  if (status == napi_cancelled) return;
  std::optional<InternalFailure> failure = std::move(record->failure);
  // The first failure wins: if execute threw and the deletion also failed, only execute's failure
  // reaches JavaScript.
  if (!failure) failure = status_failure(status, "the host completed the job");
  if (!failure) failure = status_failure(deleted, "napi_delete_async_work failed");
  // The reference stays valid through settle_promise because `record` lives until the end of this
  // function.
  AsyncJob& job = *record->job;
  settle_promise(env, std::move(record->deferred), std::move(failure),
                 [&job](napi_env settling_env) { return job.settle(settling_env); });
}

}  // namespace

napi_value queue_async_job(napi_env env, const char* resource_name, std::unique_ptr<AsyncJob> job,
                           napi_async_work* queued) {
  // The promise exists before anything else can fail, so every later failure can be reported
  // through it.
  auto [deferred, promise] = Deferred::create(env);
  auto record = std::make_unique<JobRecord>(std::move(job), std::move(deferred));
  try {
    const auto& host = napi::host();
    check_status(
        env,
        host.napi_create_async_work(env, nullptr, make_string(env, resource_name), execute_job,
                                    complete_job, record.get(), &record->work),
        "napi_create_async_work");
    const napi_status status = host.napi_queue_async_work(env, record->work);
    // A work item that was made but not queued would never complete, so it is deleted here; its
    // own status is ignored because the queueing failure is the one reported.
    if (status != napi_ok) {
      static_cast<void>(host.napi_delete_async_work(env, record->work));
      check_status(env, status, "napi_queue_async_work");
    }
  } catch (const HostCannotRunJavaScript&) {
    // This exception is passed on to the caller rather than turned into a rejection.
    throw;
  } catch (...) {
    // JavaScript gets the promise either way, so the failure is reported through it.
    reject_for_failure(env, std::move(record->deferred), capture_internal_failure());
    return promise;
  }
  if (queued != nullptr) *queued = record->work;
  // The host owns the record only from here; on the failure path the record dies with the job, and
  // its Deferred, already given to reject_for_failure, holds no handle that could be dropped
  // twice.
  static_cast<void>(record.release());
  return promise;
}

}  // namespace desktop_native::napi
