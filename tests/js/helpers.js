'use strict';
// Shared by the JavaScript tests: where the built artefacts are, sandboxes with their own HOME
// and font folder, and child node processes that load the module in such a sandbox.
//
// The catalogue is created once per process, so every scenario that needs a fresh one runs in a
// child node process of its own.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

function requiredEnv(name) {
  const value = process.env[name];
  assert.ok(value, `${name} is not set; run the JavaScript tests through ctest`);
  return value;
}

const paths = {
  module: requiredEnv('DESKTOP_NATIVE_MODULE'),
  testModule: requiredEnv('DESKTOP_NATIVE_TEST_MODULE'),
  agent: requiredEnv('VEXLO_AGENT'),
  fontFixtures: requiredEnv('VEXLO_FONT_FIXTURES'),
  previewFixtures: requiredEnv('VEXLO_PREVIEW_FIXTURES'),
  repositoryRoot: path.resolve(__dirname, '..', '..'),
};

// Generous: under AddressSanitizer a child that builds a small catalogue takes a few seconds.
const CHILD_TIME_LIMIT_MS = 120_000;

const INTERNAL_ERROR_PHRASE = 'an internal error occurred in the desktop_native module';

// The rejections of promises that the module could not settle normally.
const SETTLING_FAILURE_PHRASE =
  'an internal failure occurred in the desktop_native module while the promise was being settled';
const SETTLING_FAILURE_WITH_EXCEPTION_PHRASE =
  `${SETTLING_FAILURE_PHRASE}, and a JavaScript exception was thrown as well`;
const DROPPED_MESSAGE = 'the pending result of a desktop_native call was dropped without being settled';

// The SoC description that the GPU stand-ins simulate: frequency table [0, 400, 800] MHz and
// residencies weighted OFF 50, IDLE 30, P1 10, P2 10, which measure a usage of 0.15.
const SAMPLE_SOC_DESCRIPTION = path.join(__dirname, '..', '..', 'platform', 'mac_system', 'sample_soc_description.json');

// A temporary folder laid out as:
//   home/                          HOME of the child
//   fonts/                         the only font folder fontconfig lists (fonts.conf)
//   fontconfig-cache/              fontconfig's own cache
//   work/                          the child's working folder
//   Library/VexloAgent.app/...     the agent, where the module looks for it from work/ when
//                                  `agent` is true; absent otherwise (in-process fallback)
//   agent-runs                     one line per agent start: its arguments joined by spaces
//
// With `previewAgent` (shell script text) the agent's preview runs ("-g") run that script instead
// of the real agent, with the same arguments; metadata runs still go to the real agent. Without
// it, previews go to the real agent's resident mode (one "--serve" start for many previews).
class Sandbox {
  constructor({ fonts = [], agent = true, previewAgent } = {}) {
    this.root = fs.mkdtempSync(path.join(os.tmpdir(), 'vexlo-js-'));
    this.home = path.join(this.root, 'home');
    this.fonts = path.join(this.root, 'fonts');
    this.work = path.join(this.root, 'work');
    this.agentRuns = path.join(this.root, 'agent-runs');
    this.fontconfigFile = path.join(this.root, 'fonts.conf');
    for (const folder of [this.home, this.fonts, this.work]) fs.mkdirSync(folder);
    fs.writeFileSync(
      this.fontconfigFile,
      '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n' +
        `  <dir>${this.fonts}</dir>\n  <cachedir>${path.join(this.root, 'fontconfig-cache')}</cachedir>\n` +
        '</fontconfig>\n',
    );
    if (agent) {
      // A wrapper rather than a link, so the test can tell that the agent really ran.
      const bundle = path.join(this.root, 'Library', 'VexloAgent.app', 'Contents', 'MacOS');
      fs.mkdirSync(bundle, { recursive: true });
      // A preview stand-in does not take up the resident mode, so every preview is a "-g" run.
      const standIn =
        previewAgent === undefined ? '' : `[ "$1" = --serve ] && exit 0\nif [ "$1" = -g ]; then\n${previewAgent}\nexit\nfi\n`;
      fs.writeFileSync(
        path.join(bundle, 'vexlo_agent'),
        `#!/bin/sh\necho "$*" >> '${this.agentRuns}'\n${standIn}exec '${paths.agent}' "$@"\n`,
        { mode: 0o755 },
      );
    }
    for (const name of fonts) this.addFont(name);
  }

  addFont(name, from = paths.fontFixtures) {
    const target = path.join(this.fonts, name);
    fs.copyFileSync(path.join(from, name), target);
    return target;
  }

  get cacheFile() {
    return path.join(this.home, 'Library', 'Application Support', 'Vexlo', 'font_cache.json');
  }

  writeCacheFile(cache) {
    fs.mkdirSync(path.dirname(this.cacheFile), { recursive: true });
    fs.writeFileSync(this.cacheFile, typeof cache === 'string' ? cache : JSON.stringify(cache));
  }

  agentRunLines() {
    return fs.existsSync(this.agentRuns) ? fs.readFileSync(this.agentRuns, 'utf8').split('\n').slice(0, -1) : [];
  }

  agentRunCount() {
    return this.agentRunLines().length;
  }

  // The arguments of the preview runs, one array per run (names with spaces come out split).
  previewRuns() {
    return this.agentRunLines()
      .map((line) => line.split(' '))
      .filter((args) => args[0] === '-g');
  }

  remove() {
    fs.rmSync(this.root, { recursive: true, force: true });
  }
}

// Starts `scenario(native, params)` in a child node process inside the sandbox, with `native` the
// module at `modulePath` and `env` added to the child's environment. The scenario is sent as source
// text, so it may use only its arguments, `require` and `attempt`; it may be async. Gives the
// finished child (spawnSync's result), whatever way it ended.
function spawnScenario(sandbox, scenario, { modulePath = paths.module, params = {}, env = {}, timeoutMs = CHILD_TIME_LIMIT_MS } = {}) {
  const script = `
    'use strict';
    // The outcome of a call: its value, or the name and message of what it threw.
    const attempt = (call) => {
      try { return { value: call() }; } catch (e) { return { threw: e.constructor.name, message: e.message }; }
    };
    (async () => {
      const native = require(${JSON.stringify(modulePath)});
      const result = await (${scenario.toString()})(native, ${JSON.stringify(params)});
      process.stdout.write(JSON.stringify(result === undefined ? null : result));
    })().catch((e) => { console.error(e); process.exitCode = 1; });
  `;
  // The test runner marks its own children; the scenario's child is not one of them.
  const { NODE_TEST_CONTEXT: _, ...inherited } = process.env;
  const child = spawnSync(process.execPath, ['-e', script], {
    cwd: sandbox.work,
    env: { ...inherited, HOME: sandbox.home, FONTCONFIG_FILE: sandbox.fontconfigFile, ...env },
    encoding: 'utf8',
    timeout: timeoutMs,
    killSignal: 'SIGKILL',
  });
  assert.equal(child.error, undefined, `child node failed to run: ${child.error}`);
  return child;
}

// Runs the scenario as spawnScenario does and requires that the child exits with status 0. Gives
// the scenario's JSON-able result and the child's standard error.
function runScenario(sandbox, scenario, options = {}) {
  const child = spawnScenario(sandbox, scenario, options);
  assert.equal(child.status, 0, `child node exited with ${child.status} (${child.signal}):\n${child.stderr}`);
  return { result: JSON.parse(child.stdout), stderr: child.stderr };
}

// Makes a sandbox for the test and removes it when the test ends.
function sandboxFor(t, options) {
  const sandbox = new Sandbox(options);
  t.after(() => sandbox.remove());
  return sandbox;
}

module.exports = {
  paths,
  Sandbox,
  sandboxFor,
  spawnScenario,
  runScenario,
  INTERNAL_ERROR_PHRASE,
  SETTLING_FAILURE_PHRASE,
  SETTLING_FAILURE_WITH_EXCEPTION_PHRASE,
  DROPPED_MESSAGE,
  SAMPLE_SOC_DESCRIPTION,
};
