// Functions that only the test build of the module exports (as __triggerInternalFailure,
// __readArguments, __nodeApiResolutions, __runTestJob and __setAgentTimeLimits). The shipped module is built without
// this file.
#pragma once

#include <node_api.h>

#include "napi/call_context.h"

namespace desktop_native {

// (kind, text?): raises an internal failure the way `kind` names: "raise" with the text,
// "raise-without-text", "raise-after-throw" with a JavaScript Error already pending, or "foreign"
// for a standard exception that is not ours.
napi_value trigger_internal_failure(napi::CallContext& call);

// (pattern, ...): reads the arguments after the pattern in order, 's' a string and 'n' a number,
// and gives them back joined by commas, numbers in their shortest round-trip form.
napi_value read_arguments(napi::CallContext& call);

// (): how many times the Node-API functions were looked up in this process.
napi_value node_api_resolutions(napi::CallContext& call);

// (milliseconds): every time limit of the font agent's runs set to that, so that a hanging agent
// costs a test a second rather than the app's defaults.
napi_value set_agent_time_limits(napi::CallContext& call);

// (kind, text): a promise settled the way getMacOsGpuData's are, by a job on the worker pool that
// does what `kind` names. On the worker: "raise" an internal failure with the text,
// "raise-without-text", "foreign" (a standard exception that is not ours), "sleep" for the text's
// number of milliseconds and resolve with the text. While settling: "throw" an Error with the
// text, "raise-after-throw" (an Error "pending", then an internal failure with the text). Without
// a job's help: "cancel" (queued and cancelled at once: throws unless the host could cancel it,
// so keep the pool busy first) and "drop" (a promise whose deferred is dropped unsettled).
napi_value run_test_job(napi::CallContext& call);

}  // namespace desktop_native
