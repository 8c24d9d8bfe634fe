'use strict';
// The module loaded by the main thread and by a worker_threads Worker of the same process: both
// get working functions of their own, sharing the one catalogue, and the Node-API functions are
// looked up once.

const assert = require('node:assert/strict');
const test = require('node:test');

const { paths, sandboxFor, runScenario } = require('./helpers');

async function loadInMainThreadAndWorker(native, { modulePath }) {
  const { Worker } = require('node:worker_threads');
  const describe = (loaded) => ({
    names: Object.values(loaded).map((fn) => fn.name),
    fonts: loaded.getFonts(),
    modifiedAt: loaded.getFontsModifiedAt(),
    resolutions: loaded.__nodeApiResolutions(),
  });
  const main = describe(native);
  const worker = await new Promise((resolve, reject) => {
    const source = `
      const { parentPort, workerData } = require('node:worker_threads');
      const loaded = require(workerData.modulePath);
      parentPort.postMessage((${describe.toString()})(loaded));`;
    const thread = new Worker(source, { eval: true, workerData: { modulePath } });
    thread.once('message', resolve);
    thread.once('error', reject);
    thread.once('exit', (code) => reject(new Error(`worker exited with ${code} before answering`)));
  });
  // The worker's environment is gone by now; the main thread's functions are not.
  return { main, worker, mainAfterWorker: describe(native) };
}

test('main thread and worker both get working functions; Node-API is resolved once', (t) => {
  const sandbox = sandboxFor(t, { fonts: ['question_typographic.ttf'] });
  const { result, stderr } = runScenario(sandbox, loadInMainThreadAndWorker, {
    modulePath: paths.testModule,
    params: { modulePath: paths.testModule },
  });
  const { main, worker, mainAfterWorker } = result;
  assert.deepEqual(main.names.slice(0, 4), [
    'desktop_native::get_fonts',
    'desktop_native::get_font_preview',
    'desktop_native::get_fonts_modified_at',
    'desktop_native::get_modified_fonts',
  ]);
  assert.deepEqual(worker.names, main.names);
  assert.deepEqual(Object.keys(JSON.parse(main.fonts)), [`${sandbox.fonts}/question_typographic.ttf`]);
  assert.equal(worker.fonts, main.fonts);
  assert.deepEqual(mainAfterWorker, main);
  assert.deepEqual([main.resolutions, worker.resolutions], [1, 1]);
  assert.equal(stderr, '', 'no loader warnings');
});

// An app that keeps the blocking calls off its main thread loads the module only in workers. When
// the last of them exits, node unloads the module; nothing of ours may be left for node's own exit
// to run after that.
test('module loaded only in workers, one after the other: the process exits cleanly', (t) => {
  const { spawnSync } = require('node:child_process');
  const sandbox = sandboxFor(t, { fonts: ['question_typographic.ttf'] });
  const script = `
    'use strict';
    const { Worker } = require('node:worker_threads');
    const source = \`
      const { parentPort, workerData } = require('node:worker_threads');
      const loaded = require(workerData.modulePath);
      parentPort.postMessage(Object.keys(JSON.parse(loaded.getFonts())).length);\`;
    const runWorker = () => new Promise((resolve, reject) => {
      const thread = new Worker(source, { eval: true, workerData: { modulePath: ${JSON.stringify(paths.module)} } });
      let answer;
      thread.once('message', (count) => { answer = count; });
      thread.once('error', reject);
      thread.once('exit', (code) => (code === 0 ? resolve(answer) : reject(new Error('worker exit ' + code))));
    });
    (async () => {
      const counts = [await runWorker(), await runWorker()];
      process.stdout.write(JSON.stringify(counts));
    })().catch((e) => { console.error(e); process.exitCode = 1; });
  `;
  const { NODE_TEST_CONTEXT: _, ...inherited } = process.env;
  const child = spawnSync(process.execPath, ['-e', script], {
    cwd: sandbox.work,
    env: { ...inherited, HOME: sandbox.home, FONTCONFIG_FILE: sandbox.fontconfigFile },
    encoding: 'utf8',
    timeout: 120_000,
    killSignal: 'SIGKILL',
  });
  assert.equal(child.error, undefined);
  assert.equal(child.status, 0, `node exited with ${child.status} (${child.signal}):\n${child.stderr}`);
  assert.equal(child.signal, null);
  assert.equal(child.stdout, '[1,1]');
});
