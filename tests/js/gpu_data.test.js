'use strict';
// getMacOsGpuData in a real node, with the shipped module. The GPU figures come from the SoC
// description named by VEXLO_SOC_DESCRIPTION (simulated registry and IOReport channels); the
// memory figures are this machine's, from /proc/meminfo.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');

const { paths, sandboxFor, runScenario, SETTLING_FAILURE_PHRASE, SAMPLE_SOC_DESCRIPTION } = require('./helpers');

const MIB = 1024 * 1024;

// The sample's frequency table [0, 400, 800] with only OFF and P1: two residencies for two
// frequencies, which the performance-state computation refuses as an internal failure.
function writeTooFewStatesDescription(sandbox) {
  const description = JSON.parse(fs.readFileSync(SAMPLE_SOC_DESCRIPTION, 'utf8'));
  description.channels[0].states = [
    { name: 'OFF', weight: 50 },
    { name: 'P1', weight: 10 },
  ];
  const file = path.join(sandbox.root, 'too_few_states.json');
  fs.writeFileSync(file, JSON.stringify(description));
  return file;
}

// Runs in the child: one call, with /proc/meminfo read around it.
async function measureOnce(native) {
  const util = require('node:util');
  const fs = require('node:fs');
  const meminfo = () => {
    const fields = {};
    for (const line of fs.readFileSync('/proc/meminfo', 'utf8').split('\n')) {
      const match = /^(\w+):\s+(\d+) kB$/.exec(line);
      if (match) fields[match[1]] = Number(match[2]) * 1024;
    }
    return { total: fields.MemTotal, used: fields.MemTotal - fields.MemAvailable };
  };
  const promise = native.getMacOsGpuData();
  const stateAtOnce = util.inspect(promise);
  const before = meminfo();
  const value = await promise;
  const after = meminfo();
  return {
    isPromise: promise instanceof Promise,
    stateAtOnce,
    keys: Object.keys(value),
    types: Object.values(value).map((v) => typeof v),
    value,
    before,
    after,
  };
}

test('with the sample description it resolves to the three figures in order, memory from /proc/meminfo', (t) => {
  const sandbox = sandboxFor(t);
  const { result } = runScenario(sandbox, measureOnce, { env: { VEXLO_SOC_DESCRIPTION: SAMPLE_SOC_DESCRIPTION } });
  assert.equal(result.isPromise, true);
  assert.equal(result.stateAtOnce, 'Promise { <pending> }');
  assert.deepEqual(result.keys, ['gpuUsagePercent', 'ramTotal', 'ramUsage']);
  assert.deepEqual(result.types, ['number', 'number', 'number']);

  const { gpuUsagePercent, ramTotal, ramUsage } = result.value;
  // A fraction, not a percentage: 0.15 of the window weighted by the frequency table.
  assert.ok(Math.abs(gpuUsagePercent - 0.15) < 1e-3, `gpuUsagePercent ${gpuUsagePercent}`);
  assert.equal(ramTotal, result.before.total);
  assert.equal(ramTotal, result.after.total);
  // Whole pages, read at the end of the window, on a machine whose memory use moves meanwhile.
  const low = Math.min(result.before.used, result.after.used) - 64 * MIB;
  const high = Math.max(result.before.used, result.after.used) + 64 * MIB;
  assert.ok(ramUsage >= low && ramUsage <= high, `ramUsage ${ramUsage} outside [${low}, ${high}]`);
});

test('without a description it rejects with the bare sampler Error, whose cause stays hidden', (t) => {
  const sandbox = sandboxFor(t);
  const { result, stderr } = runScenario(
    sandbox,
    async (native) => {
      const util = require('node:util');
      const promise = native.getMacOsGpuData('extra', 'arguments', 'ignored');
      const stateAtOnce = util.inspect(promise);
      try {
        return { resolved: await promise };
      } catch (e) {
        return {
          stateAtOnce,
          isError: e instanceof Error,
          constructor: e.constructor.name,
          message: e.message,
          ownProperties: Object.getOwnPropertyNames(e).sort(),
        };
      }
    },
    { env: { VEXLO_SOC_DESCRIPTION: '' } },
  );
  assert.deepEqual(result, {
    stateAtOnce: 'Promise { <pending> }',
    isError: true,
    constructor: 'Error',
    message: 'Failed to create GPU metrics sampler',
    ownProperties: ['message', 'stack'],
  });
  assert.equal(stderr, '');
});

// The sample description with one IOReport function answering NULL, as the real library may for a
// missing group or a failed sample.
function writeNullResultDescription(sandbox, ioReportFunction) {
  const description = JSON.parse(fs.readFileSync(SAMPLE_SOC_DESCRIPTION, 'utf8'));
  description.null_results = [ioReportFunction];
  const file = path.join(sandbox.root, `null_from_${ioReportFunction}.json`);
  fs.writeFileSync(file, JSON.stringify(description));
  return file;
}

test('a NULL from IOReport rejects the promise with the message of the step that failed', (t) => {
  const sandbox = sandboxFor(t);
  const cases = [
    ['IOReportCopyChannelsInGroup', 'Failed to create GPU metrics sampler'],
    ['IOReportCreateSubscription', 'Failed to create GPU metrics sampler'],
    ['IOReportCreateSamples', 'Failed to get GPU metrics'],
    ['IOReportCreateSamplesDelta', 'Failed to get GPU metrics'],
  ].map(([ioReportFunction, message]) => ({
    ioReportFunction,
    description: writeNullResultDescription(sandbox, ioReportFunction),
    message,
  }));
  const { result, stderr } = runScenario(
    sandbox,
    async (native, { cases, sample }) => {
      const outcomes = {};
      for (const { ioReportFunction, description } of cases) {
        process.env.VEXLO_SOC_DESCRIPTION = description;
        outcomes[ioReportFunction] = await native.getMacOsGpuData().then(
          () => 'resolved',
          (e) => ({ constructor: e.constructor.name, message: e.message }),
        );
      }
      // The process goes on measuring once IOReport answers again.
      process.env.VEXLO_SOC_DESCRIPTION = sample;
      const next = await native.getMacOsGpuData();
      return { outcomes, nextKeys: Object.keys(next) };
    },
    { params: { cases, sample: SAMPLE_SOC_DESCRIPTION } },
  );
  for (const { ioReportFunction, message } of cases) {
    assert.deepEqual(result.outcomes[ioReportFunction], { constructor: 'Error', message }, ioReportFunction);
  }
  assert.deepEqual(result.nextKeys, ['gpuUsagePercent', 'ramTotal', 'ramUsage']);
  assert.equal(stderr, '');
});

test('overlapping calls, more than the worker pool has threads, all settle with their own figures', (t) => {
  const sandbox = sandboxFor(t);
  const { result } = runScenario(
    sandbox,
    async (native) => {
      const calls = Array.from({ length: 6 }, () => native.getMacOsGpuData());
      const outcomes = await Promise.allSettled(calls);
      const values = outcomes.map((outcome) => outcome.value);
      return {
        statuses: outcomes.map((outcome) => outcome.status),
        keys: values.map((value) => Object.keys(value).join()),
        usages: values.map((value) => value.gpuUsagePercent),
        distinctObjects: new Set(values).size,
      };
    },
    { env: { VEXLO_SOC_DESCRIPTION: SAMPLE_SOC_DESCRIPTION } },
  );
  assert.deepEqual(result.statuses, Array(6).fill('fulfilled'));
  assert.deepEqual(result.keys, Array(6).fill('gpuUsagePercent,ramTotal,ramUsage'));
  for (const usage of result.usages) assert.ok(Math.abs(usage - 0.15) < 1e-3, `usage ${usage}`);
  assert.equal(result.distinctObjects, 6);
});

test('a description that breaks the computation rejects with the internal-failure Error and its "panic"', (t) => {
  const sandbox = sandboxFor(t);
  const { result, stderr } = runScenario(
    sandbox,
    async (native, { sample }) => {
      const describe = (e) => ({
        message: e.message,
        hasCause: Object.hasOwn(e, 'cause'),
        panicIsError: e.panic instanceof Error,
        panicMessage: e.panic?.message,
      });
      const failed = await native.getMacOsGpuData().then(() => 'resolved', describe);
      // The fault ended one measurement, not the module.
      process.env.VEXLO_SOC_DESCRIPTION = sample;
      const next = await native.getMacOsGpuData();
      return { failed, nextKeys: Object.keys(next) };
    },
    {
      env: { VEXLO_SOC_DESCRIPTION: writeTooFewStatesDescription(sandbox) },
      params: { sample: SAMPLE_SOC_DESCRIPTION },
    },
  );
  assert.deepEqual(result.failed, {
    message: SETTLING_FAILURE_PHRASE,
    hasCause: false,
    panicIsError: true,
    panicMessage: 'cacl_freq invalid data: 2 vs 2',
  });
  assert.deepEqual(result.nextKeys, ['gpuUsagePercent', 'ramTotal', 'ramUsage']);
  // The diagnostic names where mac_gpu noticed the fault, not where the module caught it.
  assert.match(
    stderr,
    /^desktop_native: thread .+ hit an internal failure at \S*mac_gpu\/metrics\/gpu_state\.cc:\d+:\d+ \(.+\): cacl_freq invalid data: 2 vs 2$/m,
  );
});

test('worker threads measure too, each with its own environment, beside the main thread', (t) => {
  const sandbox = sandboxFor(t);
  const { result } = runScenario(
    sandbox,
    async (native, { modulePath }) => {
      const { Worker } = require('node:worker_threads');
      const inWorker = () =>
        new Promise((resolve, reject) => {
          const source = `
            const { parentPort, workerData } = require('node:worker_threads');
            require(workerData.modulePath).getMacOsGpuData().then(
              (value) => parentPort.postMessage({ keys: Object.keys(value), usage: value.gpuUsagePercent }),
              (e) => parentPort.postMessage({ rejected: e.message }));`;
          const thread = new Worker(source, { eval: true, workerData: { modulePath } });
          thread.once('message', resolve);
          thread.once('error', reject);
          thread.once('exit', (code) => reject(new Error(`worker exited with ${code} before answering`)));
        });
      const [main, first, second] = await Promise.all([native.getMacOsGpuData(), inWorker(), inWorker()]);
      // The workers' environments are gone now; the main thread's is not.
      const mainAfterWorkers = await native.getMacOsGpuData();
      return {
        main: Object.keys(main),
        workers: [first, second],
        mainAfterWorkers: Object.keys(mainAfterWorkers),
      };
    },
    { env: { VEXLO_SOC_DESCRIPTION: SAMPLE_SOC_DESCRIPTION }, params: { modulePath: paths.module } },
  );
  const keys = ['gpuUsagePercent', 'ramTotal', 'ramUsage'];
  assert.deepEqual(result.main, keys);
  assert.deepEqual(result.mainAfterWorkers, keys);
  for (const worker of result.workers) {
    assert.deepEqual(worker.keys, keys);
    assert.ok(Math.abs(worker.usage - 0.15) < 1e-3);
  }
});

test('the process ends by itself once no call is pending', (t) => {
  const sandbox = sandboxFor(t);
  // The scenario returns as soon as its calls have settled; the child must then exit on its own.
  // Were the module's thread-safe function keeping the event loop alive, it would be killed at the
  // time limit instead, and runScenario would report a signal rather than status 0.
  const { result } = runScenario(
    sandbox,
    async (native) => {
      const settled = await Promise.allSettled([native.getMacOsGpuData(), native.getMacOsGpuData()]);
      return settled.map((outcome) => outcome.status);
    },
    { env: { VEXLO_SOC_DESCRIPTION: SAMPLE_SOC_DESCRIPTION }, timeoutMs: 60_000 },
  );
  assert.deepEqual(result, ['fulfilled', 'fulfilled']);
});
