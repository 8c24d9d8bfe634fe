'use strict';
// The module in a host that exports its own copies of the libraries the module uses, as Node 22's
// executable does with simdjson and Electron's with zlib and ICU. The module must bind to none of
// them: it exports only its registration entry, imports no symbol of those libraries, and gives
// the same fonts and previews with a preloaded library that defines every function of theirs
// once more, each one aborting ("host copy called: <symbol>").

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const test = require('node:test');

const { paths, sandboxFor, runScenario } = require('./helpers');

const hostCopies = process.env.HOST_COPIES_LIBRARY;
assert.ok(hostCopies, 'HOST_COPIES_LIBRARY is not set; run the JavaScript tests through ctest');

function dynamicSymbols(file, which) {
  return execFileSync('nm', ['-D', which, '--format=posix', file], { encoding: 'utf8' })
    .split('\n')
    .filter(Boolean)
    .map((line) => line.split(' ')[0]);
}

// The libraries compiled into the module, by their symbols and by their shared objects' names.
const COMPILED_IN = /^(FT_|FTC_|hb_|Brotli|inflate|deflate|crc32|adler32|_ZN8simdjson|_ZN3fmt|_ZN6spdlog|_ZNK3fmt|_ZNK6spdlog|_ZNK8simdjson)/;
const COMPILED_IN_LIBRARY = /^lib(freetype|harfbuzz|simdjson|fmt|spdlog|z|brotli[a-z]*|png[0-9]*|bz2)\.so/;

test('the module exports only its entry and imports nothing of the libraries compiled into it', () => {
  assert.deepEqual(
    dynamicSymbols(paths.module, '--defined-only').filter((name) => !/^_(init|fini)$/.test(name)),
    ['napi_register_module_v1'],
  );
  assert.deepEqual(dynamicSymbols(paths.module, '--undefined-only').filter((name) => COMPILED_IN.test(name)), []);
  for (const file of [paths.module, paths.agent]) {
    const needed = execFileSync('readelf', ['-d', '-W', file], { encoding: 'utf8' })
      .split('\n')
      .map((line) => /\(NEEDED\).*\[(.*)\]/.exec(line))
      .filter(Boolean)
      .map((match) => match[1]);
    assert.deepEqual(needed.filter((name) => COMPILED_IN_LIBRARY.test(name)), [], `${path.basename(file)} needs ${needed}`);
  }
});

// Runs in the child: the catalogue (agent answers and, in a second process, the cache file are read
// with simdjson; without the agent the module parses with FreeType itself) and a preview made in
// the module (HarfBuzz and FreeType).
function fontsAndPreview(native, { preview }) {
  const fonts = native.getFonts();
  return { fonts, preview: preview ? native.getFontPreview(preview, 12, '', '', '') : null };
}

// File names only, and no file times: the two sandboxes have their own copies of the fonts.
const normalise = (text) =>
  Object.fromEntries(
    Object.entries(JSON.parse(text))
      .map(([file, faces]) => [path.basename(file), faces.map(({ modified_at: _, ...face }) => face)])
      .sort(([a], [b]) => a.localeCompare(b)),
  );

test('fonts and previews are the same in a host that exports its own copies of those libraries', (t) => {
  const fonts = ['variable.ttf', 'collection.ttc'];
  const preload = { LD_PRELOAD: [process.env.LD_PRELOAD, hostCopies].filter(Boolean).join(' ') };
  for (const agent of [true, false]) {
    const plain = sandboxFor(t, { fonts, agent });
    const host = sandboxFor(t, { fonts, agent });
    const params = (sandbox) => ({ preview: agent ? null : sandbox.addFont('vox.ttf', paths.previewFixtures) });
    const expected = runScenario(plain, fontsAndPreview, { params: params(plain) }).result;
    const first = runScenario(host, fontsAndPreview, { params: params(host), env: preload });
    const fromCache = runScenario(host, fontsAndPreview, { params: { preview: null }, env: preload });
    assert.deepEqual(normalise(first.result.fonts), normalise(expected.fonts), `agent ${agent}`);
    assert.deepEqual(JSON.parse(fromCache.result.fonts), JSON.parse(first.result.fonts), `agent ${agent}, from the cache file`);
    assert.equal(first.result.preview, expected.preview, `agent ${agent}`);
    assert.doesNotMatch(first.stderr + fromCache.stderr, /host copy called/);
  }
});
