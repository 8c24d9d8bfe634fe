'use strict';
// The npm package as a consumer's app gets it. scripts/package packs the module and the agent of
// this build; the tarball holds what a consumer needs and nothing else; `npm install <tarball>`
// in a fresh folder needs no build step; every Node host of the table loads the package through
// require and through import; and the installed module finds the agent it ships.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');

const repositoryRoot = path.resolve(__dirname, '..', '..');
const buildDir = process.env.VEXLO_BUILD_DIR;
const fontFixtures = process.env.VEXLO_FONT_FIXTURES;
const hosts = process.env.VEXLO_NODE_HOSTS.split(':').map((entry) => {
  const [name, binary] = entry.split('=');
  return { name, binary };
});
const PACKAGE = '@vexlo/desktop-native';
const PLATFORM = `${process.platform}-${process.arch}`;

const EXPECTED_FILES = [
  'package/README.md',
  'package/THIRD_PARTY_LICENSES.txt',
  'package/index.d.ts',
  'package/index.js',
  'package/index.mjs',
  'package/package.json',
  `package/prebuilds/${PLATFORM}/desktop_native.napi.node`,
  `package/prebuilds/${PLATFORM}/vexlo_agent`,
];

// The installed package gives what this build's module exports.
const EXPORTS = Object.keys(require(path.join(buildDir, 'lib', 'desktop_native.node')));

function run(command, args, options = {}) {
  const { NODE_TEST_CONTEXT: _, ...inherited } = process.env;
  const child = spawnSync(command, args, {
    encoding: 'utf8',
    timeout: 120_000,
    killSignal: 'SIGKILL',
    ...options,
    env: { ...inherited, ...options.env },
  });
  assert.equal(child.error, undefined, `${command} failed to run: ${child.error}`);
  assert.equal(child.status, 0, `${command} ${args.join(' ')} exited with ${child.status}:\n${child.stderr}`);
  return child;
}

test('packed from this build, installed in a fresh folder, loaded by every host', (t) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vexlo-package-'));
  t.after(() => fs.rmSync(work, { recursive: true, force: true }));

  const packed = run(path.join(repositoryRoot, 'scripts', 'package'), ['--from', buildDir, '--out', path.join(work, 'pack')]);
  const tarball = packed.stdout.trim();

  // Only what a consumer needs: no tests, fixtures, fuzz seeds or sources; the agent executable.
  const listing = run('tar', ['-tvzf', tarball]).stdout.trim().split('\n');
  const entries = listing.map((line) => ({ mode: line.split(/\s+/)[0], name: line.split(/\s+/).pop() }));
  assert.deepEqual(entries.map((entry) => entry.name).sort(), EXPECTED_FILES);
  const agentEntry = entries.find((entry) => entry.name.endsWith('/vexlo_agent'));
  assert.match(agentEntry.mode, /^-rwx/, 'the agent stays executable');

  const app = path.join(work, 'app');
  fs.mkdirSync(app);
  fs.writeFileSync(path.join(app, 'package.json'), JSON.stringify({ name: 'app', version: '1.0.0', private: true }));
  run('npm', ['install', '--prefer-offline', '--no-audit', '--no-fund', tarball], { cwd: app });
  const installed = path.join(app, 'node_modules', ...PACKAGE.split('/'));
  // Nothing was built: the package has no build folder, and its module is the prebuilt one.
  assert.equal(fs.existsSync(path.join(installed, 'build')), false);

  const loadBoth = `
    const required = require(${JSON.stringify(PACKAGE)});
    import(${JSON.stringify(PACKAGE)}).then((imported) => {
      const { getFonts, getFontsAsync } = imported;
      process.stdout.write(JSON.stringify({
        required: Object.keys(required),
        imported: Object.keys(imported).filter((key) => key !== 'default').sort(),
        same: imported.default === required && getFonts === required.getFonts && getFontsAsync === required.getFontsAsync,
        resolved: require.resolve(${JSON.stringify(PACKAGE)}),
      }));
    });`;
  for (const host of hosts) {
    const loaded = JSON.parse(run(host.binary, ['-e', loadBoth], { cwd: app }).stdout);
    assert.deepEqual(loaded.required, EXPORTS, host.name);
    assert.deepEqual(loaded.imported, [...EXPORTS].sort(), host.name);
    assert.equal(loaded.same, true, host.name);
    assert.equal(loaded.resolved, path.join(installed, 'index.js'), host.name);
  }

  // A static import of named exports, as an app's ES module writes it.
  const esm = run(hosts[0].binary, ['--input-type=module', '-e',
    `import { getFontsModifiedAt, getFontPreviewAsync } from ${JSON.stringify(PACKAGE)};
     process.stdout.write(typeof getFontsModifiedAt + typeof getFontPreviewAsync);`], { cwd: app });
  assert.equal(esm.stdout, 'functionfunction');

  // The module finds the agent beside it: fonts are read by it (the debug log names it), and
  // there is no warning about reading them in the app's process.
  const home = path.join(work, 'home');
  const fonts = path.join(work, 'fonts');
  fs.mkdirSync(home);
  fs.mkdirSync(fonts);
  fs.copyFileSync(path.join(fontFixtures, 'question_typographic.ttf'), path.join(fonts, 'question_typographic.ttf'));
  const fontconfigFile = path.join(work, 'fonts.conf');
  fs.writeFileSync(fontconfigFile,
    '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n' +
      `  <dir>${fonts}</dir>\n  <cachedir>${path.join(work, 'fontconfig-cache')}</cachedir>\n</fontconfig>\n`);
  const listed = run(hosts[0].binary, ['-e', `process.stdout.write(require(${JSON.stringify(PACKAGE)}).getFonts())`], {
    cwd: app,
    env: { HOME: home, FONTCONFIG_FILE: fontconfigFile, VEXLO_LOG: 'vexlo_font_lib=debug' },
  });
  assert.deepEqual(Object.keys(JSON.parse(listed.stdout)), [path.join(fonts, 'question_typographic.ttf')]);
  const shippedAgent = path.join(installed, 'prebuilds', PLATFORM, 'vexlo_agent');
  assert.ok(listed.stderr.includes(`[fonts] font agent: ${shippedAgent}`), listed.stderr);
  assert.doesNotMatch(listed.stderr, /WARN|ERROR/);
});
