// The test build's __runTestJob: promises settled through the same job machinery as
// getMacOsGpuData, with faults the real measurement cannot be made to produce on demand.
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "internal_failure.h"
#include "napi/arguments.h"
#include "napi/async_job.h"
#include "napi/deferred.h"
#include "napi/errors.h"
#include "napi/loader.h"
#include "napi/values.h"
#include "test_hooks.h"

namespace desktop_native {
namespace {

// The kinds that queue a job; "drop" is handled before the lookup and has no entry here.
enum class Kind : std::uint8_t {
  raise,
  raise_without_text,
  foreign,
  sleep,
  throw_error,
  raise_after_throw,
  cancel
};

struct TestJob final : napi::AsyncJob {
  // Input.
  Kind kind;
  std::string text;
  // No output beyond what the kind decides.

  TestJob(Kind job_kind, std::string job_text) : kind(job_kind), text(std::move(job_text)) {}

  // Runs on a worker thread. raise, raise_without_text and foreign throw from here, so their
  // promises are rejected for an exception raised on the worker.
  void execute() override {
    switch (kind) {
      case Kind::raise:
        raise_internal_failure(text);
      case Kind::raise_without_text:
        throw make_internal_failure(std::nullopt, base::SourceLocation::current());
      case Kind::foreign:
        throw std::runtime_error(text);
      case Kind::sleep:
        // A text that std::stoi cannot read throws std::invalid_argument here, which reaches the
        // promise like a foreign exception.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(text)));
        return;
      case Kind::throw_error:
      case Kind::raise_after_throw:
      // These kinds do their work in settle, or, for cancel, in run_test_job once the job is
      // queued.
      case Kind::cancel:
        return;
    }
  }

  // Runs on the JavaScript thread once execute has returned normally.
  napi_value settle(napi_env env) override {
    if (kind == Kind::throw_error) napi::throw_error(env, text);
    if (kind == Kind::raise_after_throw) {
      // Leaves the Error "pending" pending, so the rejection's outer Error takes it as its cause
      // and its message says that both happened.
      static_cast<void>(napi::host().napi_throw(env, napi::make_error(env, "pending")));
      raise_internal_failure(text);
    }
    // sleep with the text "50" resolves with the string "50".
    return napi::make_string(env, text);
  }
};

// One entry per enumerator. run_test_job searches it linearly, and a name that is not listed
// throws before anything is queued.
constexpr std::array<std::pair<std::string_view, Kind>, 7> kKinds{{
    {"raise", Kind::raise},
    {"raise-without-text", Kind::raise_without_text},
    {"foreign", Kind::foreign},
    {"sleep", Kind::sleep},
    {"throw", Kind::throw_error},
    {"raise-after-throw", Kind::raise_after_throw},
    {"cancel", Kind::cancel},
}};

// Not in the module's table of Node-API functions, which the shipped module never needs.
napi_status cancel_async_work(napi_env env, napi_async_work work) {
  using Cancel = napi_status (*)(napi_env, napi_async_work);
  // RTLD_DEFAULT searches the global symbol scope of the process, where the host's Node-API
  // exports are.
  void* symbol = ::dlsym(RTLD_DEFAULT, "napi_cancel_async_work");
  if (symbol == nullptr) raise_internal_failure("the host has no napi_cancel_async_work");
  return reinterpret_cast<Cancel>(symbol)(env, work);
}

}  // namespace

napi_value run_test_job(napi::CallContext& call) {
  const std::string kind = napi::read_string(call, 0);
  const std::string text = napi::read_string(call, 1);
  const napi_env env = call.env();
  // The Deferred in the pair is discarded at once, so only the promise survives, and it is never
  // settled.
  if (kind == "drop") return napi::Deferred::create(env).second;

  const auto found = std::find_if(kKinds.begin(), kKinds.end(),
                                  [&kind](const auto& entry) { return entry.first == kind; });
  if (found == kKinds.end()) napi::throw_error(env, "unknown kind: " + kind);
  const Kind job_kind = found->second;

  napi_async_work work = nullptr;
  // The work handle is asked for only so that a cancel job can be cancelled right after it is
  // queued.
  napi_value promise = napi::queue_async_job(env, "desktop_native::test_job",
                                                std::make_unique<TestJob>(job_kind, text), &work);
  // Cancelling only succeeds while the work is still waiting in the queue, which is why the pool
  // has to be kept busy first.
  if (job_kind == Kind::cancel && cancel_async_work(env, work) != napi_ok) {
    napi::throw_error(env, "the job could not be cancelled: the worker pool was not busy");
  }
  return promise;
}

}  // namespace desktop_native
