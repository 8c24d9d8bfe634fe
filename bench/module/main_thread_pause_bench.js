'use strict';
// Prints the JavaScript thread's longest pause (the longest time in which it could run nothing: no
// frame drawn, no event handled) while the catalogue is built, loaded and updated through
// getFontsAsync(), beside the same through getFonts(), at FILES font files (default 10000, hard
// links of this machine's fonts). Goal for getFontsAsync: at most 16 ms, one frame. Not a test:
// figures only.
//   node bench/module/main_thread_pause_bench.js MODULE AGENT [FILES]
//
// Each row runs in a child process of its own, so that its call is the first of a process, as in
// an app that has just started. The pause is measured by a timer that asks to run every
// millisecond: the longest gap between two of its runs. The first row is the peer that tells the
// machine's own share: the same timer in a process that calls nothing, for as long as the longest
// call took (on a loaded machine the thread waits for a processor now and then).

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const { makeFontWorld, enterFontWorld } = require('./font_world');

const ROUNDS = 3;

// In the child: one call, with the timer running; prints {longest, total} in milliseconds.
async function measureInChild(modulePath, form) {
  const native = require(modulePath);
  const now = () => Number(process.hrtime.bigint()) / 1e6;
  let longest = 0;
  let last = now();
  let running = true;
  const tick = () => {
    const at = now();
    longest = Math.max(longest, at - last);
    last = at;
    if (running) setTimeout(tick, 1);
  };
  setTimeout(tick, 1);
  await new Promise((resolve) => setTimeout(resolve, 20));
  const start = now();
  let progressReports = 0;
  if (form === 'sync') {
    native.getFonts();
  } else if (form === 'async') {
    await native.getFontsAsync(() => (progressReports += 1));
  } else {
    await new Promise((resolve) => setTimeout(resolve, Number(form)));
  }
  const total = now() - start;
  // One more turn, so that a pause that ends the call is seen as well.
  await new Promise((resolve) => setTimeout(resolve, 5));
  running = false;
  process.stdout.write(JSON.stringify({ longest, total, progressReports }));
}

if (process.argv[2] === '--child') {
  const [, , , modulePath, form] = process.argv;
  measureInChild(modulePath, form).catch((error) => {
    console.error(error);
    process.exitCode = 1;
  });
} else {
  const [modulePath, agentPath] = process.argv.slice(2, 4).map((arg) => path.resolve(arg));
  const setSize = Number(process.argv[4] || 10000);
  if (!modulePath || !agentPath) {
    console.error('usage: node main_thread_pause_bench.js MODULE AGENT [FILES]');
    process.exit(2);
  }
  const world = makeFontWorld({ agentPath, setSize });
  process.on('exit', () => world.remove());
  enterFontWorld(world);
  const cacheFile = path.join(world.home, 'Library', 'Application Support', 'Vexlo', 'font_cache.json');

  const run = (form) => {
    const child = spawnSync(process.execPath, [__filename, '--child', modulePath, form], {
      encoding: 'utf8',
      timeout: 3_600_000,
    });
    if (child.status !== 0) throw new Error(`child failed (${child.status}): ${child.stderr}`);
    return JSON.parse(child.stdout);
  };
  // A tenth of the files changed (their status time moved), so that an update reads them again.
  const touchTenth = () => {
    for (let i = 0; i < world.fonts.length; i += 10) fs.chmodSync(world.fonts[i], 0o644);
  };
  const scenarios = [
    ['first start: no cache, every file read', () => fs.rmSync(cacheFile, { force: true })],
    ['start with the cache, nothing changed', () => {}],
    ['start with the cache, a tenth changed', touchTenth],
  ];

  const rows = [];
  let longestCall = 0;
  for (const [label, prepare] of scenarios) {
    for (const form of ['sync', 'async']) {
      const rounds = [];
      for (let i = 0; i < ROUNDS; i += 1) {
        prepare();
        rounds.push(run(form));
      }
      const median = (key) => rounds.map((round) => round[key]).sort((a, b) => a - b)[Math.floor(ROUNDS / 2)];
      const name = form === 'sync' ? 'getFonts()' : 'getFontsAsync()';
      const reports = form === 'async' ? ` (${median('progressReports')} progress reports)` : '';
      rows.push([`${label}, ${name}`, median('longest'), median('total'), reports]);
      longestCall = Math.max(longestCall, ...rounds.map((round) => round.total));
    }
  }
  const idle = [];
  for (let i = 0; i < ROUNDS; i += 1) idle.push(run(String(Math.ceil(longestCall))));
  rows.unshift(['no call: the machine alone, as long as the longest call', idle.map((r) => r.longest).sort((a, b) => a - b)[Math.floor(ROUNDS / 2)], Math.ceil(longestCall), '']);

  const format = (value) => value.toFixed(1).padStart(12);
  console.log(`${setSize} font files; median of ${ROUNDS} rounds, each call the first of its process`);
  console.log(`${''.padEnd(64)}${'longest pause ms'.padStart(17)}${'call ms'.padStart(12)}`);
  for (const [label, longest, total, reports] of rows) {
    console.log(`${label.padEnd(69)}${format(longest)}${format(total)}${reports}`);
  }
}
