'use strict';
// The promise forms beside the synchronous ones: getFontsAsync gives the very text getFonts
// gives, and getFontPreviewAsync the same SVG or the same error (message, code, cause) for every
// face of the fixture set and for requests that fail; argument errors reject with the TypeError
// the synchronous form throws. Progress reports have their documented shape, and calls made while
// an update runs, from the main thread and from a worker, share that one update.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');

const { paths, sandboxFor, runScenario } = require('./helpers');

const FONT_FIXTURES = fs.readdirSync(paths.fontFixtures).filter((name) => /\.(ttf|ttc|otf|bdf)$/.test(name));
const PREVIEW_FIXTURES = ['vox.ttf', 'blank.ttf', 'cafe.otf', 'gap.ttf', 'low.ttf'];

// Runs in the child: both forms of everything, the promise forms first where the order could
// matter (the first call builds the catalogue).
async function bothForms(native, { outside }) {
  const describe = (error) => ({
    name: error.constructor.name,
    message: error.message,
    code: error.code,
    cause: error.cause instanceof Error ? error.cause.message : error.cause,
  });
  const sync = (call) => {
    try {
      return { value: call() };
    } catch (error) {
      return { error: describe(error) };
    }
  };
  const promised = (call) => call().then((value) => ({ value }), (error) => ({ error: describe(error) }));

  const fontsAsync = await native.getFontsAsync();
  const fonts = native.getFonts();
  const fontsAsyncAgain = await native.getFontsAsync();

  const requests = [];
  for (const [file, faces] of Object.entries(JSON.parse(fonts))) {
    for (const face of faces) requests.push([file, 16, face.postscript, face.family, face.style]);
    requests.push([file, 9.5, 'NoSuchFace', '', '']);
  }
  requests.push([outside, 12, '', '', '']);
  const previews = [];
  for (const args of requests) {
    const fromPromise = await promised(() => native.getFontPreviewAsync(...args));
    previews.push({ args, sync: sync(() => native.getFontPreview(...args)), promised: fromPromise });
  }

  const argumentLists = [[], [outside], [outside, '12', '', '', ''], [12, 12], [outside, 12, '', '', null]];
  const argumentErrors = [];
  for (const args of argumentLists) {
    // The promise form never throws: the error comes as a rejection.
    let thrown = null;
    let pending = null;
    try {
      pending = native.getFontPreviewAsync(...args);
    } catch (error) {
      thrown = describe(error);
    }
    argumentErrors.push({ sync: sync(() => native.getFontPreview(...args)), thrown, promised: await promised(() => pending) });
  }
  const progressErrors = [];
  for (const progress of [null, 12, 'x', {}]) progressErrors.push(await promised(() => native.getFontsAsync(progress)));
  return { fontsAsync, fonts, fontsAsyncAgain, previews, argumentErrors, progressErrors };
}

for (const agent of [true, false]) {
  test(`the promise forms give what the synchronous ones give (${agent ? 'through the agent' : 'in-process'})`, (t) => {
    const sandbox = sandboxFor(t, { agent, fonts: FONT_FIXTURES });
    for (const name of PREVIEW_FIXTURES) sandbox.addFont(name, paths.previewFixtures);
    // A name beyond ASCII, one character beyond the BMP: the text reaches JavaScript as UTF-16.
    const named = path.join(sandbox.fonts, 'vox-é-𝄞.ttf');
    fs.copyFileSync(path.join(paths.previewFixtures, 'vox.ttf'), named);
    const outside = path.join(sandbox.root, 'outside.ttf');
    fs.copyFileSync(path.join(paths.previewFixtures, 'vox.ttf'), outside);
    const { result } = runScenario(sandbox, bothForms, { params: { outside } });

    assert.equal(result.fontsAsync, result.fonts);
    assert.equal(result.fontsAsyncAgain, result.fonts);
    assert.ok(Object.keys(JSON.parse(result.fonts)).length >= PREVIEW_FIXTURES.length);
    assert.ok(named in JSON.parse(result.fonts), 'the name beyond ASCII comes through whole');

    for (const { args, sync, promised } of result.previews) assert.deepEqual(promised, sync, JSON.stringify(args));
    const outcomes = result.previews.map(({ sync }) => sync);
    assert.ok(outcomes.some((outcome) => outcome.value?.startsWith('<svg')), 'some previews are drawn');
    // A failure says why beside the fixed message.
    const failed = outcomes.filter((outcome) => outcome.error).map(({ error }) => error);
    assert.ok(failed.length > 0);
    for (const error of failed) {
      assert.equal(error.name, 'Error');
      assert.equal(error.message, 'Unable to fetch font preview.');
      assert.match(error.code, /^(InvalidPathParameter|FailedToCorrectPath|FailedToGenerateSvg)$/);
      assert.equal(typeof error.cause, 'string');
    }
    assert.deepEqual(outcomes.at(-1).error, {
      name: 'Error',
      message: 'Unable to fetch font preview.',
      code: 'InvalidPathParameter',
      cause: `invalid path: ${outside}`,
    });

    const expectedArgumentErrors = [
      'not enough arguments',
      'not enough arguments',
      'failed to downcast any to number',
      'failed to downcast any to string',
      'failed to downcast any to string',
    ];
    result.argumentErrors.forEach(({ sync, thrown, promised }, i) => {
      const expected = { name: 'TypeError', message: expectedArgumentErrors[i] };
      assert.deepEqual(sync.error, { ...expected, code: 'desktop_native::get_font_preview' });
      assert.equal(thrown, null);
      assert.deepEqual(promised.error, { ...expected, code: 'desktop_native::get_font_preview_async' });
    });
    // null is not undefined: only a missing callback or undefined means none.
    assert.deepEqual(result.progressErrors, [null, 12, 'x', {}].map(() => ({
      error: { name: 'TypeError', message: 'failed to downcast any to function', code: 'desktop_native::get_fonts_async' },
    })));
  });
}

// Runs in the child: a catalogue is built, more files are added, and then getFontsAsync runs with
// a progress callback (reading the new files), and once more with nothing to read.
async function progressReports(native, { fonts, added }) {
  const fs = require('node:fs');
  const path = require('node:path');
  native.getFonts();
  for (const [from, to] of added) fs.copyFileSync(from, path.join(fonts, to));
  const reports = [];
  let settled = false;
  const json = await native.getFontsAsync((report) => reports.push({ report, settled, keys: Object.keys(report) }));
  settled = true;
  const unchanged = [];
  await native.getFontsAsync((report) => unchanged.push(report));
  return { reports, unchanged, listed: Object.keys(JSON.parse(json)).length };
}

test('progress reports files done of files in all while files are read, the last one complete', (t) => {
  const sandbox = sandboxFor(t, { fonts: ['question_typographic.ttf'] });
  // 250 new files: enough for the reading to go in several steps.
  const vox = path.join(paths.previewFixtures, 'vox.ttf');
  const added = Array.from({ length: 250 }, (_, i) => [vox, `vox_${i}.ttf`]);
  const { result } = runScenario(sandbox, progressReports, { params: { fonts: sandbox.fonts, added } });

  assert.equal(result.listed, 251);
  assert.ok(result.reports.length >= 1, 'at least the final report');
  for (const { report, settled, keys } of result.reports) {
    assert.deepEqual(keys, ['filesDone', 'filesTotal']);
    assert.ok(Number.isInteger(report.filesDone) && report.filesDone >= 0 && report.filesDone <= report.filesTotal);
    assert.equal(report.filesTotal, added.length, 'only the new files are read');
    assert.equal(settled, false, 'every report comes before the promise settles');
  }
  const done = result.reports.map(({ report }) => report.filesDone);
  assert.deepEqual(done, [...done].sort((a, b) => a - b), 'filesDone never goes back');
  assert.equal(done.at(-1), added.length);
  assert.deepEqual(result.unchanged, [], 'nothing to read, nothing reported');
});

// Runs in the child: with the catalogue built, a font is added; then two calls on the main thread
// and one from a worker are made while the update they cause runs (the agent is slowed down).
async function overlappingCalls(native, { modulePath, fonts, added }) {
  const fs = require('node:fs');
  const path = require('node:path');
  const { Worker } = require('node:worker_threads');
  native.getFonts();
  fs.copyFileSync(added, path.join(fonts, 'added.ttf'));
  const first = native.getFontsAsync();
  const fromWorker = new Promise((resolve, reject) => {
    const source = `
      const { parentPort, workerData } = require('node:worker_threads');
      require(workerData.modulePath).getFontsAsync().then((json) => parentPort.postMessage(json));`;
    const worker = new Worker(source, { eval: true, workerData: { modulePath } });
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  const second = native.getFontsAsync();
  const [a, b, c] = await Promise.all([first, second, fromWorker]);
  return { same: a === b && b === c, listed: Object.keys(JSON.parse(a)).length };
}

test('calls made while an update runs, from the main thread and a worker, share that update', (t) => {
  const sandbox = sandboxFor(t, { fonts: ['question_typographic.ttf'] });
  // The metadata runs take a second longer, so that the worker's call comes while one runs.
  const wrapper = path.join(sandbox.root, 'Library', 'VexloAgent.app', 'Contents', 'MacOS', 'vexlo_agent');
  fs.writeFileSync(wrapper,
    `#!/bin/sh\necho "$*" >> '${sandbox.agentRuns}'\n[ "$1" = -m ] && sleep 1\nexec '${paths.agent}' "$@"\n`);
  const { result, stderr } = runScenario(sandbox, overlappingCalls, {
    params: { modulePath: paths.module, fonts: sandbox.fonts, added: path.join(paths.previewFixtures, 'vox.ttf') },
    env: { VEXLO_LOG: 'vexlo_font_lib=info' },
  });
  assert.deepEqual(result, { same: true, listed: 2 });
  // The catalogue's one update after it was built: one listing, one agent run.
  assert.equal(stderr.match(/\[fonts\] found \d+ paths on disk/g)?.length, 1, stderr);
  assert.equal(sandbox.agentRunLines().filter((line) => line.startsWith('-m')).length, 2, 'one to build, one to update');
});
