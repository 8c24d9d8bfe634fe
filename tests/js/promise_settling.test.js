'use strict';
// How the module settles the promises of worker-pool jobs, driven through the test build's
// __runTestJob(kind, text), which runs a job through the same machinery as getMacOsGpuData with
// faults the real measurement cannot produce on demand: internal failures on the worker thread
// with and without text, a foreign exception, a JavaScript exception while settling alone and
// together with an internal failure, a job the host cancels, a deferred dropped unsettled, and
// jobs that complete while their Worker's environment is shutting down.

const assert = require('node:assert/strict');
const test = require('node:test');

const {
  paths,
  sandboxFor,
  spawnScenario,
  runScenario,
  SETTLING_FAILURE_PHRASE,
  SETTLING_FAILURE_WITH_EXCEPTION_PHRASE,
  DROPPED_MESSAGE,
  SAMPLE_SOC_DESCRIPTION,
} = require('./helpers');

// Runs in the child: how each job's promise settled, in a form that survives JSON.
async function settleEach(native, { cases }) {
  const { types } = require('node:util');
  const describeError = (e) =>
    e instanceof Error
      ? {
          message: e.message,
          ...(Object.hasOwn(e, 'panic') && { panic: describeError(e.panic) }),
          ...(Object.hasOwn(e, 'cause') && { cause: types.isExternal(e.cause) ? 'external' : describeError(e.cause) }),
        }
      : { notAnError: String(e) };
  // Dropped deferreds are rejected through a thread-safe function that never keeps the event loop
  // alive; a host like Electron always has a live loop, and this timer stands in for it.
  const keepAlive = setInterval(() => {}, 1000);
  const outcomes = [];
  for (const { kind, text } of cases) {
    // Cancelling needs a job that is still queued: occupy every thread of the pool first.
    const busy = kind === 'cancel' ? Array.from({ length: 4 }, () => native.__runTestJob('sleep', '300')) : [];
    outcomes.push(
      await native.__runTestJob(kind, text).then(
        (value) => ({ resolved: value }),
        (e) => ({ rejected: describeError(e) }),
      ),
    );
    await Promise.all(busy);
  }
  clearInterval(keepAlive);
  return outcomes;
}

const CASES = [
  { kind: 'sleep', text: '10', outcome: { resolved: '10' } },
  { kind: 'raise', text: 'boom', outcome: { rejected: { message: SETTLING_FAILURE_PHRASE, panic: { message: 'boom' } } } },
  {
    kind: 'raise-without-text',
    text: '',
    outcome: { rejected: { message: SETTLING_FAILURE_PHRASE, panic: { message: 'Unknown panic', cause: 'external' } } },
  },
  { kind: 'foreign', text: 'bad variant', outcome: { rejected: { message: SETTLING_FAILURE_PHRASE, panic: { message: 'bad variant' } } } },
  // A JavaScript exception alone is the rejection itself, not wrapped.
  { kind: 'throw', text: 'plain', outcome: { rejected: { message: 'plain' } } },
  {
    kind: 'raise-after-throw',
    text: 'after a throw',
    outcome: {
      rejected: {
        message: SETTLING_FAILURE_WITH_EXCEPTION_PHRASE,
        panic: { message: 'after a throw' },
        cause: { message: 'pending' },
      },
    },
  },
  { kind: 'cancel', text: '', outcome: { rejected: { message: DROPPED_MESSAGE } } },
  { kind: 'drop', text: '', outcome: { rejected: { message: DROPPED_MESSAGE } } },
];

test('jobs settle their promises: value, JavaScript exception, internal failure with "panic", dropped', (t) => {
  const sandbox = sandboxFor(t);
  const { result, stderr } = runScenario(sandbox, settleEach, {
    modulePath: paths.testModule,
    params: { cases: CASES.map(({ kind, text }) => ({ kind, text })) },
    env: { UV_THREADPOOL_SIZE: '4' },
  });
  assert.deepEqual(
    result.map((outcome, i) => ({ kind: CASES[i].kind, ...outcome })),
    CASES.map(({ kind, outcome }) => ({ kind, ...outcome })),
  );
  // One diagnostic per internal failure; the foreign exception's names the worker's boundary.
  const diagnostics = stderr.split('\n').filter((line) => line.includes('hit an internal failure'));
  assert.equal(diagnostics.length, 4, stderr);
  assert.match(diagnostics[2], /napi\/async_job\.cc:\d+:\d+ .*: bad variant$/);
});

// Runs in the child: a Worker fills the pool with sleeping jobs, queues two measurements and one
// job of `kind` behind them, and is terminated at once, so that they all complete while its
// environment shuts down. Then the main thread runs a job of its own.
async function terminateWorkerWithJobsInFlight(native, { modulePath, kind }) {
  const { Worker } = require('node:worker_threads');
  const worker = new Worker(
    `
    const { parentPort, workerData } = require('node:worker_threads');
    const native = require(workerData.modulePath);
    for (let i = 0; i < 4; i += 1) native.__runTestJob('sleep', '200').catch(() => {});
    for (let i = 0; i < 2; i += 1) native.getMacOsGpuData().catch(() => {});
    native.__runTestJob(workerData.kind, workerData.kind === 'sleep' ? '1' : 'fault while shutting down').catch(() => {});
    parentPort.postMessage('queued');`,
    { eval: true, workerData: { modulePath, kind } },
  );
  await new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  const exitCode = await worker.terminate();
  const after = await native.__runTestJob('sleep', '1');
  return { exitCode, after };
}

const SHUTDOWN_ENV = { VEXLO_SOC_DESCRIPTION: SAMPLE_SOC_DESCRIPTION, UV_THREADPOOL_SIZE: '4' };

test('a Worker terminated with jobs in flight goes away quietly; the main thread carries on', (t) => {
  const sandbox = sandboxFor(t);
  const { result, stderr } = runScenario(sandbox, terminateWorkerWithJobsInFlight, {
    modulePath: paths.testModule,
    params: { modulePath: paths.testModule, kind: 'sleep' },
    env: SHUTDOWN_ENV,
  });
  assert.deepEqual(result, { exitCode: 1, after: '1' });
  assert.equal(stderr, '');
});

test('an internal failure that completes while its environment shuts down ends the process', (t) => {
  const sandbox = sandboxFor(t);
  // Nobody is left to reject: the failure must not vanish without a trace.
  const child = spawnScenario(sandbox, terminateWorkerWithJobsInFlight, {
    modulePath: paths.testModule,
    params: { modulePath: paths.testModule, kind: 'raise' },
    env: SHUTDOWN_ENV,
  });
  assert.equal(child.signal, 'SIGABRT', `status ${child.status}:\n${child.stderr}`);
  assert.match(child.stderr, /desktop_native\b.*fault while shutting down/);
});
