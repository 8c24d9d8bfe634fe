'use strict';
// The export table of the shipped module, its package entry, and the rules every function keeps:
// extra arguments ignored, null (not "") for what the catalogue does not have.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');

const { paths, sandboxFor, runScenario } = require('./helpers');

const TABLE = [
  ['getFonts', 'desktop_native::get_fonts'],
  ['getFontPreview', 'desktop_native::get_font_preview'],
  ['getFontsModifiedAt', 'desktop_native::get_fonts_modified_at'],
  ['getModifiedFonts', 'desktop_native::get_modified_fonts'],
  ['getMacOsGpuData', 'desktop_native::get_macos_gpu_data'],
  ['getFontsAsync', 'desktop_native::get_fonts_async'],
  ['getFontPreviewAsync', 'desktop_native::get_font_preview_async'],
];

test('the shipped module exports the table in registration order, under the function names', () => {
  const native = require(paths.module);
  assert.deepEqual(
    Object.entries(native).map(([property, fn]) => [property, typeof fn, fn.name]),
    TABLE.map(([property, name]) => [property, 'function', name]),
  );
});

test('the shipped module contains none of the test build hooks', () => {
  const binary = fs.readFileSync(paths.module);
  const hooks = ['__triggerInternalFailure', '__readArguments', '__nodeApiResolutions', '__runTestJob', '__setAgentTimeLimits', 'test_hooks', 'test_job'];
  for (const hook of hooks) {
    assert.equal(binary.includes(hook), false, `${hook} found in ${paths.module}`);
  }
});

test('requiring the repository root gives the module', (t) => {
  const packaged = path.join(paths.repositoryRoot, 'build', 'lib', 'desktop_native.node');
  if (path.resolve(paths.module) !== packaged) {
    t.skip('the package entry loads the default build, not this one');
    return;
  }
  assert.equal(require(paths.repositoryRoot), require(paths.module));
});

test('extra arguments are ignored, and a fresh catalogue reports null for its changes', (t) => {
  const sandbox = sandboxFor(t, { fonts: ['question_typographic.ttf'] });
  const { result } = runScenario(sandbox, (native) => ({
    fonts: native.getFonts(),
    fontsWithExtras: native.getFonts(1, 'two', { three: 3 }),
    modifiedAt: native.getFontsModifiedAt(),
    modifiedAtWithExtras: native.getFontsModifiedAt('x'),
    modifiedFonts: native.getModifiedFonts(),
    modifiedFontsWithExtras: native.getModifiedFonts(undefined, null),
  }));
  assert.equal(typeof result.fonts, 'string');
  assert.deepEqual(Object.keys(JSON.parse(result.fonts)), [path.join(sandbox.fonts, 'question_typographic.ttf')]);
  assert.equal(result.fontsWithExtras, result.fonts);
  // Building the first catalogue is not a change.
  assert.deepEqual(
    [result.modifiedAt, result.modifiedAtWithExtras, result.modifiedFonts, result.modifiedFontsWithExtras],
    [null, null, null, null],
  );
});
