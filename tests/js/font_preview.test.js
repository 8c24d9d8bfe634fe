'use strict';
// getFontPreview from JavaScript, each scenario in a sandbox of its own: the arguments are read in
// order before anything reaches the catalogue, every failure is the one fixed Error, a path
// outside the catalogue never reaches the agent, the size reaches the agent in single precision,
// and a fixture face previewed for real is the committed golden document.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');

const { paths, sandboxFor, runScenario, spawnScenario } = require('./helpers');

// Gone, or a zombie that nothing will wait for: not running either way.
function processRunning(pid) {
  let stat;
  try {
    stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  } catch {
    return false;
  }
  return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
}

// Runs in the child: one preview, then the pid of the child's resident agent (found among its
// children), written out before the child exits or kills itself.
function findAgentAndEnd(native, { vox, ending }) {
  const fs = require('node:fs');
  const preview = native.getFontPreview(vox, 12, '', '', '');
  let pid = -1;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      if (parent === process.pid && command.includes('--serve')) pid = Number(entry);
    } catch {
      // gone meanwhile
    }
  }
  if (ending === 'SIGKILL') {
    fs.writeSync(1, JSON.stringify({ pid, preview }));
    process.kill(process.pid, 'SIGKILL');
  }
  return { pid, preview };
}

const PREVIEW_ERROR = { threw: 'Error', message: 'Unable to fetch font preview.' };

// Runs in the child: getFontPreview with each argument list in turn. With `sizesAsText` the
// second argument is turned into a number there, since JSON cannot carry NaN or infinities.
function previewEach(native, { argumentLists, sizesAsText = false }) {
  return argumentLists.map((args) =>
    attempt(() => native.getFontPreview(...(sizesAsText ? [args[0], Number(args[1]), ...args.slice(2)] : args))),
  );
}

test('argument errors come in argument order, before the catalogue or the agent is asked', (t) => {
  const sandbox = sandboxFor(t);
  const vox = sandbox.addFont('vox.ttf', paths.previewFixtures);
  const cases = [
    { args: [], error: 'not enough arguments' },
    { args: [vox], error: 'not enough arguments' },
    { args: [vox, 12, '', ''], error: 'not enough arguments' },
    { args: [vox, '12', '', '', ''], error: 'failed to downcast any to number' },
    // Argument 0 is converted before the count matters for the later ones.
    { args: [12, 12], error: 'failed to downcast any to string' },
    { args: [12, '12', '', '', ''], error: 'failed to downcast any to string' },
    { args: [vox, 12, null, '', ''], error: 'failed to downcast any to string' },
    { args: [vox, 12, '', '', 12], error: 'failed to downcast any to string' },
  ];
  const { result } = runScenario(sandbox, previewEach, { params: { argumentLists: cases.map(({ args }) => args) } });
  assert.deepEqual(
    result,
    cases.map(({ error }) => ({ threw: 'TypeError', message: error })),
  );
  assert.equal(fs.existsSync(sandbox.cacheFile), false, 'the catalogue was never built');
  assert.equal(sandbox.agentRunCount(), 0);
});

// The golden document was made at size 12 with all three names empty.
for (const agent of [true, false]) {
  const mode = agent ? 'through the agent' : 'in-process';
  test(`a fixture face previewed ${mode} is the committed golden document`, (t) => {
    const sandbox = sandboxFor(t, { agent });
    const vox = sandbox.addFont('vox.ttf', paths.previewFixtures);
    const blank = sandbox.addFont('blank.ttf', paths.previewFixtures);
    const { result } = runScenario(sandbox, previewEach, {
      params: { argumentLists: [[vox, 12, '', '', ''], [blank, 12, '', '', '']] },
    });
    const [voxPreview, blankPreview] = result;
    assert.ok('value' in voxPreview, JSON.stringify(voxPreview));
    assert.deepEqual(Buffer.from(voxPreview.value, 'utf8'), fs.readFileSync(path.join(paths.previewFixtures, 'vox_12.svg')));
    // A face without visible glyphs fails the same way through the agent and in-process.
    assert.deepEqual(blankPreview, PREVIEW_ERROR);
    // Both previews went to one resident agent.
    assert.deepEqual(sandbox.agentRunLines().filter((line) => !line.startsWith('-m')), agent ? ['--serve'] : []);
  });
}

// The resident agent never outlives the app, whether the app ends normally or is killed.
for (const ending of ['exit', 'SIGKILL']) {
  // Processes are found through /proc.
  test(`the resident agent ends with the app (${ending})`, { skip: !fs.existsSync('/proc/self/stat') }, (t) => {
    const sandbox = sandboxFor(t);
    const vox = sandbox.addFont('vox.ttf', paths.previewFixtures);
    const child = spawnScenario(sandbox, findAgentAndEnd, { params: { vox, ending } });
    assert.equal(child.signal, ending === 'exit' ? null : 'SIGKILL', child.stderr);
    const { pid, preview } = JSON.parse(child.stdout);
    assert.ok(preview.startsWith('<svg'), preview);
    assert.ok(Number.isInteger(pid) && pid > 0, String(pid));
    // Bounded, not timed: the agent has until then to see that its requests have ended.
    const deadline = Date.now() + 20_000;
    while (processRunning(pid) && Date.now() < deadline) Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 20);
    assert.equal(processRunning(pid), false, `agent ${pid} outlived the app`);
  });
}

// Runs in the child: previews of paths outside the catalogue, of a catalogue face whose preview
// the stand-in agent fails in each of its ways, and of a catalogue file emptied after the first
// call; then one that works.
function failures(native, { outside, vox, standInFailures, emptied }) {
  const fs = require('node:fs');
  const preview = (file, family) => attempt(() => native.getFontPreview(file, 12, '', family, ''));
  const outcomes = {
    outside: outside.map((file) => preview(file, '')),
    standIn: standInFailures.map((family) => preview(vox, family)),
  };
  fs.truncateSync(emptied);
  outcomes.emptied = preview(emptied, '');
  outcomes.afterwards = preview(vox, '');
  return outcomes;
}

test('every failure is the Error "Unable to fetch font preview." and outside paths never reach the agent', (t) => {
  // The family name tells the stand-in how to fail.
  const sandbox = sandboxFor(t, {
    previewAgent: [
      'case "$*" in',
      "  *--family=warns*) printf '<svg/>'; echo 'warning: hinting skipped' >&2 ;;",
      '  *--family=blank*) echo ;;',
      "  *--family=crashes*) echo 'Segmentation fault' >&2; exit 139 ;;",
      "  *) printf '<svg/>' ;;",
      'esac',
    ].join('\n'),
  });
  const vox = sandbox.addFont('vox.ttf', paths.previewFixtures);
  const emptied = path.join(sandbox.fonts, 'emptied.ttf');
  fs.copyFileSync(vox, emptied);
  const elsewhere = path.join(sandbox.root, 'elsewhere', 'vox.ttf');
  fs.mkdirSync(path.dirname(elsewhere));
  fs.copyFileSync(vox, elsewhere);
  const outside = [
    elsewhere,
    `${sandbox.fonts}/../fonts/vox.ttf`,
    path.join(sandbox.fonts, 'missing.ttf'),
    'vox.ttf',
    '',
    '/etc/passwd',
  ];
  const standInFailures = ['warns', 'blank', 'crashes'];

  const { result } = runScenario(sandbox, failures, { params: { outside, vox, standInFailures, emptied } });
  assert.deepEqual(result, {
    outside: outside.map(() => PREVIEW_ERROR),
    standIn: standInFailures.map(() => PREVIEW_ERROR),
    emptied: PREVIEW_ERROR,
    afterwards: { value: '<svg/>' },
  });
  // Only the catalogue face was ever previewed; the emptied file has nothing left to render.
  assert.deepEqual(
    sandbox.previewRuns().map((args) => args[1]),
    Array(standInFailures.length + 1).fill(`--file=${vox}`),
  );
});

test('the size reaches the agent in single precision, with the three names present though empty', (t) => {
  const sandbox = sandboxFor(t, { previewAgent: "printf '<svg/>'" });
  const vox = sandbox.addFont('vox.ttf', paths.previewFixtures);
  const largestFloat = `34028235${'0'.repeat(31)}`;
  const sizes = [
    ['12', '12'],
    ['12.3', '12.3'],
    ['10.5', '10.5'],
    [String(0.1 + 0.2), '0.3'],
    ['16777217', '16777216'],
    // Beyond float's range: up to half a step above the largest float it is that float, from
    // there on infinity.
    ['3.4028235677973362e38', largestFloat],
    ['3.4028235677973366e38', 'inf'],
    ['-1e300', '-inf'],
    ['Infinity', 'inf'],
    ['NaN', 'NaN'],
  ];
  const { result } = runScenario(sandbox, previewEach, {
    params: { argumentLists: sizes.map(([size]) => [vox, size, '', '', '']), sizesAsText: true },
  });
  assert.deepEqual(result, sizes.map(() => ({ value: '<svg/>' })));
  assert.deepEqual(
    sandbox.previewRuns(),
    sizes.map(([, written]) => ['-g', `--file=${vox}`, `--font_size=${written}`, '--postscript=', '--family=', '--style=']),
  );
});
