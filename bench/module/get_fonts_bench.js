'use strict';
// Prints the time of a warm getFonts() call on this machine's fonts beside the time of one
// `fc-list` run, and how much the JavaScript heap and the resident memory grow over 100 warm
// calls. Not a test: figures only.
//   node --expose-gc bench/module/get_fonts_bench.js MODULE AGENT [FILES]
// With FILES (say 10000 or 50000), the fonts are a set of that many hard links of this machine's
// font files, made in the scratch folder, seen through a private FONTCONFIG_FILE and removed after.
// or, from the build: cmake --build --preset default --target module_bench
//
// The catalogue lives in a temporary HOME, so the first (cold) call builds it from scratch; the
// agent is found the way the module looks for it from a `node` host: ../Library/VexloAgent.app/
// Contents/MacOS/vexlo_agent from the working folder.

const { spawnSync } = require('node:child_process');
const path = require('node:path');

const { makeFontWorld, enterFontWorld } = require('./font_world');

const [modulePath, agentPath] = process.argv.slice(2, 4).map((arg) => path.resolve(arg));
const setSize = Number(process.argv[4] || 0);
if (!modulePath || !agentPath) {
  console.error('usage: node --expose-gc get_fonts_bench.js MODULE AGENT');
  process.exit(2);
}

const WARM_RUNS = 20;
const GROWTH_CALLS = 100;
const FC_LIST_RUNS = 5;

const world = makeFontWorld({ agentPath, setSize });
process.on('exit', () => world.remove());
enterFontWorld(world);

const native = require(modulePath);
const ms = (start) => Number(process.hrtime.bigint() - start) / 1e6;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const format = (value) => value.toFixed(1).padStart(10);
const row = (label, values) =>
  console.log(label.padEnd(40) + format(median(values)) + (values.length > 1 ? format(Math.min(...values)) : ''));
const mib = (bytes) => `${(bytes / 1024 / 1024).toFixed(2)} MiB`;
const collect = () => (global.gc ? global.gc() : undefined);

let start = process.hrtime.bigint();
const json = native.getFonts();
const cold = ms(start);
const rssFirst = process.memoryUsage().rss;
const fonts = JSON.parse(json);
const files = Object.keys(fonts).length;
const faces = Object.values(fonts).reduce((sum, list) => sum + list.length, 0);

const warm = [];
for (let i = 0; i < WARM_RUNS; i += 1) {
  start = process.hrtime.bigint();
  native.getFonts();
  warm.push(ms(start));
}

const fcList = [];
let fcListLines = 0;
for (let i = 0; i < FC_LIST_RUNS; i += 1) {
  start = process.hrtime.bigint();
  const run = spawnSync('fc-list', { encoding: 'utf8', timeout: 60_000, maxBuffer: 64 * 1024 * 1024 });
  fcList.push(ms(start));
  if (run.status !== 0) throw new Error(`fc-list failed: ${run.stderr || run.error}`);
  fcListLines = run.stdout.split('\n').length - 1;
}

collect();
const before = process.memoryUsage();
for (let i = 0; i < GROWTH_CALLS; i += 1) native.getFonts();
collect();
const after = process.memoryUsage();

console.log(`catalogue: ${files} font files, ${faces} faces, ${(json.length / 1024).toFixed(0)} KiB of JSON`);
console.log(`${''.padEnd(40)} median ms    min ms`);
row('getFonts(), cold: builds the cache', [cold]);
row(`getFonts(), warm (${WARM_RUNS} runs)`, warm);
row(`fc-list once (${FC_LIST_RUNS} runs, ${fcListLines} lines)`, fcList);
console.log(`ratio warm getFonts() / fc-list: ${(median(warm) / median(fcList)).toFixed(2)} (goal: at most 0.5)`);
console.log(`rss after the first call ${mib(rssFirst)}, after ${WARM_RUNS + GROWTH_CALLS} more calls ${mib(after.rss)}`);
console.log(`after ${GROWTH_CALLS} warm calls${global.gc ? ' (with gc)' : ' (run with --expose-gc for steadier figures)'}:`);
console.log(`  heapUsed ${mib(before.heapUsed)} -> ${mib(after.heapUsed)} (${mib(after.heapUsed - before.heapUsed)})`);
console.log(`  rss      ${mib(before.rss)} -> ${mib(after.rss)} (${mib(after.rss - before.rss)})`);
