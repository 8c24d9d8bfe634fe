// Node's built-in URL on the same inputs as url_bench (see url_bench.cc): every case is
// `new URL(input, base)`, failures caught, for about the given number of seconds.
//
//   node url_bench.js data.json [seconds]
'use strict';

const fs = require('fs');

const [file, secondsArg] = process.argv.slice(2);
if (!file) {
  console.error('usage: node url_bench.js data.json [seconds]');
  process.exit(2);
}
const seconds = Number(secondsArg ?? 2);
const cases = JSON.parse(fs.readFileSync(file, 'utf8'))
  .filter((item) => typeof item === 'object' && item !== null)
  .map((item) => [item.input, item.base ?? null]);

function parseAll() {
  let sink = 0;
  for (const [input, base] of cases) {
    try {
      const url = base === null ? new URL(input) : new URL(input, base);
      sink += url.href.length;
    } catch {
      sink += 1;
    }
  }
  return sink;
}

const now = () => Number(process.hrtime.bigint()) / 1e9;
let sink = 0;
const warmUntil = now() + seconds / 4;
while (now() < warmUntil) sink += parseAll();

let rounds = 0;
const start = now();
let end;
do {
  sink += parseAll();
  rounds += 1;
  end = now();
} while (end - start < seconds);
const rate = (rounds * cases.length) / (end - start);

console.log(`cases ${cases.length} rounds ${rounds} seconds ${(end - start).toFixed(3)} checksum ${sink}`);
console.log(`urls_per_second ${Math.round(rate)}`);
