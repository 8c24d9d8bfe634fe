// Differential test of the URL parser: every input of the conformance files and a seeded set of
// generated URLs goes through our parser (the parse_lines program), whatwg-url (the URL
// Standard's reference implementation, with tr46 at the Unicode version of our IDNA tables) and
// the URL class of the Node that runs this script. Each disagreement must be one of the known
// differences in differential_known.mjs; any other fails the test.
//
//   node26 differential_test.mjs PARSE_LINES [--seed N] [--count N] [--show N]
//
// CTest runs it with the node26 development package (whatwg-url 17 needs Node 22.14 or later).
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { generateInputs } from './differential_inputs.mjs';
import { KNOWN } from './differential_known.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..', '..');
const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    seed: { type: 'string', default: '20260722' },
    count: { type: 'string', default: '40000' },
    show: { type: 'string', default: '20' },
  },
});
if (positionals.length !== 1) {
  console.error('usage: differential_test.mjs PARSE_LINES [--seed N] [--count N] [--show N]');
  process.exit(2);
}
const parseLines = positionals[0];
const seed = Number(values.seed);
const show = Number(values.show);

const require = createRequire(path.join(root, 'package.json'));
const whatwgUrl = require('whatwg-url');
const tr46Version = require('tr46/package.json').version;
const whatwgVersion = require('whatwg-url/package.json').version;

// --- Inputs -----------------------------------------------------------------------------
const readJson = (file) => JSON.parse(readFileSync(path.join(root, file), 'utf8'));
const inputs = [];
for (const item of readJson('tests/testdata/wpt/urltestdata.json')) {
  if (typeof item === 'object') inputs.push({ source: 'urltestdata', input: item.input, base: item.base });
}
for (const item of readJson('tests/testdata/idna/IdnaTestV2.json')) {
  if (typeof item === 'object' && item.input !== '') inputs.push({ source: 'IdnaTestV2', input: `https://${item.input}/x`, base: null });
}
for (const [input, base] of generateInputs(seed, Number(values.count))) inputs.push({ source: 'generated', input, base });
// Every side gets the same scalar values: a lone surrogate is U+FFFD, as USVString makes it.
for (const item of inputs) {
  item.input = item.input.toWellFormed();
  if (item.base !== null) item.base = item.base.toWellFormed();
}

// --- The three parsers ------------------------------------------------------------------
const started = performance.now();
const run = spawnSync(parseLines, [], {
  input: inputs.map(({ input, base }) => JSON.stringify([input, base])).join('\n') + '\n',
  encoding: 'utf8',
  maxBuffer: 1 << 30,
  timeout: 120_000,
});
if (run.error || run.status !== 0) {
  console.error(`${parseLines} failed: ${run.error?.message ?? `exit status ${run.status}, signal ${run.signal}`}\n${run.stderr}`);
  process.exit(1);
}
const ours = run.stdout.split('\n');
if (ours.length !== inputs.length + 1 || ours[inputs.length] !== '') {
  console.error(`${parseLines} gave ${ours.length - 1} lines for ${inputs.length} inputs`);
  process.exit(1);
}
const oursTime = performance.now() - started;

const hrefOf = (parse) => {
  try {
    return parse();
  } catch {
    return null;
  }
};
const references = [
  {
    name: `whatwg-url ${whatwgVersion} (tr46 ${tr46Version})`,
    key: 'whatwg-url',
    parse: (input, base) => hrefOf(() => new whatwgUrl.URL(input, base ?? undefined).href),
  },
  {
    name: `Node ${process.versions.node} URL`,
    key: 'node',
    parse: (input, base) => hrefOf(() => new URL(input, base ?? undefined).href),
  },
];

// --- Comparison -------------------------------------------------------------------------
const results = references.map((reference) => {
  const t0 = performance.now();
  const hrefs = inputs.map(({ input, base }) => reference.parse(input, base));
  return { reference, hrefs, seconds: (performance.now() - t0) / 1000 };
});
// Where our result is whatwg-url's, or differs from it for a known cause; the first reference
// is whatwg-url, so this is filled before the other is compared.
const settled = new Array(inputs.length).fill(false);
const show1 = (text) => (text === null ? 'failure' : JSON.stringify(text));
let unexplained = 0;
for (const { reference, hrefs, seconds } of results) {
  const counts = new Map(KNOWN.filter((k) => k.reference === reference.key).map((k) => [k, 0]));
  const surprises = [];
  let agreed = 0;
  for (let i = 0; i < inputs.length; ++i) {
    const { input, base } = inputs[i];
    const mine = ours[i] === '' ? null : ours[i];
    const theirs = hrefs[i];
    if (mine === theirs) {
      ++agreed;
      if (reference.key === 'whatwg-url') settled[i] = true;
      continue;
    }
    const difference = { input, base, ours: mine, theirs, settledWithWhatwgUrl: settled[i] };
    const known = [...counts.keys()].find((k) => k.explains(difference));
    if (known) {
      counts.set(known, counts.get(known) + 1);
      if (reference.key === 'whatwg-url') settled[i] = true;
    } else {
      surprises.push({ ...inputs[i], ours: mine, theirs });
    }
  }
  console.log(`${reference.name}: ${agreed} of ${inputs.length} inputs agree (${seconds.toFixed(1)} s)`);
  for (const [known, count] of counts) console.log(`  known, ${known.cause}: ${count} (${known.reason})`);
  if (surprises.length > 0) {
    console.log(`  NOT EXPLAINED: ${surprises.length}`);
    for (const s of surprises.slice(0, show)) {
      const against = s.base === null ? '' : ` against ${JSON.stringify(s.base)}`;
      console.log(`    [${s.source}] ${JSON.stringify(s.input)}${against}\n      ours ${show1(s.ours)}\n      them ${show1(s.theirs)}`);
    }
  }
  unexplained += surprises.length;
}
console.log(`${inputs.length} inputs (seed ${seed}); our parser took ${(oursTime / 1000).toFixed(2)} s with the process start`);
if (unexplained > 0) {
  console.log(`${unexplained} disagreements have no known cause: fix the parser, or, where the reference is wrong, ` +
    'add the cause to differential_known.mjs with its reason');
  process.exit(1);
}
