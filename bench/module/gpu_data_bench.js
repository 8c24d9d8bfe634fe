'use strict';
// Prints the wall time of one getMacOsGpuData() call beside its floor, a bare 100 ms timer (the
// measuring window the call sleeps through on a worker thread), and of 20 overlapping calls, while
// an interval timer on the JavaScript thread counts its ticks to show that the thread stays free.
// The 20 calls run once with the host's worker pool as it is (libuv's default is 4 threads) and
// once in a child with UV_THREADPOOL_SIZE=20. Not a test: figures only.
//   node bench/module/gpu_data_bench.js MODULE SOC_DESCRIPTION
// or, from the build: cmake --build --preset default --target gpu_data_bench
//
// The GPU figures come from the SoC description (simulated on Linux); the window is real time.

const { spawnSync } = require('node:child_process');
const path = require('node:path');

const [modulePath, description, mode] = process.argv.slice(2);
if (!modulePath || !description) {
  console.error('usage: node gpu_data_bench.js MODULE SOC_DESCRIPTION');
  process.exit(2);
}
// Before the first call: the stand-ins read it on every measurement, from worker threads.
process.env.VEXLO_SOC_DESCRIPTION = path.resolve(description);
const native = require(path.resolve(modulePath));

const SINGLE_RUNS = 10;
const OVERLAPPING = 20;
const OVERLAP_ROUNDS = 3;
const TICK_MS = 5;

const now = () => Number(process.hrtime.bigint()) / 1e6;
const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const poolSize = Number(process.env.UV_THREADPOOL_SIZE) || 4;

// Runs `work` (which gives a promise) while a TICK_MS interval timer counts its ticks and the
// longest gap between two of them: a JavaScript thread blocked by the calls would show few ticks
// and one long gap.
async function timedWithTicks(work) {
  let ticks = 0;
  let last = now();
  let longestGap = 0;
  const timer = setInterval(() => {
    const t = now();
    longestGap = Math.max(longestGap, t - last);
    last = t;
    ticks += 1;
  }, TICK_MS);
  const start = now();
  await work();
  const wall = now() - start;
  clearInterval(timer);
  return { wall, ticks, longestGap: Math.max(longestGap, now() - last) };
}

async function overlappingRounds() {
  const rounds = [];
  for (let i = 0; i < OVERLAP_ROUNDS; i += 1) {
    rounds.push(
      await timedWithTicks(async () => {
        const values = await Promise.all(Array.from({ length: OVERLAPPING }, () => native.getMacOsGpuData()));
        if (values.length !== OVERLAPPING) throw new Error('a call went missing');
      }),
    );
  }
  return rounds;
}

const describeRounds = (rounds) => {
  const walls = rounds.map((round) => round.wall);
  return {
    median: median(walls),
    min: Math.min(...walls),
    ticks: rounds.map((round) => round.ticks),
    expectedTicks: rounds.map((round) => Math.floor(round.wall / TICK_MS)),
    longestGap: Math.max(...rounds.map((round) => round.longestGap)),
  };
};

async function main() {
  if (mode === '--overlap-only') {
    process.stdout.write(JSON.stringify(describeRounds(await overlappingRounds())));
    return;
  }
  const first = await native.getMacOsGpuData();
  console.log(`one measurement: ${JSON.stringify(first)}`);

  const floor = [];
  for (let i = 0; i < SINGLE_RUNS; i += 1) {
    const start = now();
    await new Promise((resolve) => setTimeout(resolve, 100));
    floor.push(now() - start);
  }
  const single = [];
  for (let i = 0; i < SINGLE_RUNS; i += 1) single.push(await timedWithTicks(() => native.getMacOsGpuData()));
  const singleWalls = single.map((run) => run.wall);

  const row = (label, values) =>
    console.log(`${label.padEnd(52)}${median(values).toFixed(1).padStart(10)}${Math.min(...values).toFixed(1).padStart(10)}${Math.max(...values).toFixed(1).padStart(10)}`);
  console.log(`${''.padEnd(52)} median ms    min ms    max ms`);
  row(`bare setTimeout(100), the floor (${SINGLE_RUNS} runs)`, floor);
  row(`one getMacOsGpuData() (${SINGLE_RUNS} runs)`, singleWalls);
  console.log(
    `  ticks of a ${TICK_MS} ms interval timer during one call: median ${median(single.map((run) => run.ticks))} ` +
      `(about ${Math.floor(median(singleWalls) / TICK_MS)} if the JavaScript thread is free), ` +
      `longest gap ${Math.max(...single.map((run) => run.longestGap)).toFixed(1)} ms`,
  );

  const printOverlap = (label, figures, size) => {
    console.log(
      `\n${OVERLAPPING} overlapping calls, ${label} (${OVERLAP_ROUNDS} rounds): median ${figures.median.toFixed(1)} ms, ` +
        `min ${figures.min.toFixed(1)} ms`,
    );
    const waves = Math.ceil(OVERLAPPING / size);
    console.log(
      `  the worker pool has ${size} threads, so the calls run in ${waves} wave${waves === 1 ? '' : 's'} of one ` +
        `100 ms window each: about ${waves} x ${median(singleWalls).toFixed(0)} ms`,
    );
    console.log(
      `  interval ticks per round: ${figures.ticks.join(', ')} (about ${figures.expectedTicks.join(', ')} if the ` +
        `JavaScript thread is free), longest gap ${figures.longestGap.toFixed(1)} ms`,
    );
  };
  printOverlap(`pool as the host has it`, describeRounds(await overlappingRounds()), poolSize);

  const child = spawnSync(process.execPath, [__filename, modulePath, description, '--overlap-only'], {
    env: { ...process.env, UV_THREADPOOL_SIZE: String(OVERLAPPING) },
    encoding: 'utf8',
    timeout: 60_000,
    killSignal: 'SIGKILL',
  });
  if (child.status !== 0) throw new Error(`the UV_THREADPOOL_SIZE=${OVERLAPPING} run failed: ${child.stderr || child.error}`);
  printOverlap(`UV_THREADPOOL_SIZE=${OVERLAPPING}`, JSON.parse(child.stdout), OVERLAPPING);
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
