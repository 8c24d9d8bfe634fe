'use strict';
// The whole catalogue road from JavaScript, in a sandbox with its own HOME and font folder: the
// first getFonts builds the catalogue and writes the cache file, a font added afterwards shows up
// in getModifiedFonts with the time of the update. Once with the agent found beside the working
// folder, once without it (the module then reads the fonts in-process).

const assert = require('node:assert/strict');
const path = require('node:path');
const test = require('node:test');

const { paths, sandboxFor, runScenario } = require('./helpers');

// Runs in the child: two getFonts calls with a font added between them.
function addFontBetweenTwoCalls(native, { fontFixtures, fontsFolder, cacheFile }) {
  const fs = require('node:fs');
  const path = require('node:path');
  const seconds = () => Math.floor(Date.now() / 1000);
  const first = native.getFonts();
  const cacheAfterFirst = JSON.parse(fs.readFileSync(cacheFile, 'utf8'));
  const changesAfterFirst = [native.getFontsModifiedAt(), native.getModifiedFonts()];
  fs.copyFileSync(path.join(fontFixtures, 'variable.ttf'), path.join(fontsFolder, 'variable.ttf'));
  const before = seconds();
  const second = native.getFonts();
  const after = seconds();
  return {
    first: JSON.parse(first),
    cacheAfterFirst,
    changesAfterFirst,
    second: JSON.parse(second),
    modifiedAt: native.getFontsModifiedAt(),
    modifiedFonts: native.getModifiedFonts(),
    third: JSON.parse(native.getFonts()),
    modifiedAtAfterThird: native.getFontsModifiedAt(),
    before,
    after,
  };
}

// What each mode gave, with paths cut to their file names and file times dropped, for comparing.
const comparable = {};
const normalise = (fonts) =>
  Object.fromEntries(
    Object.entries(fonts)
      .map(([file, faces]) => [path.basename(file), faces.map(({ modified_at: _, ...face }) => face)])
      .sort(([a], [b]) => a.localeCompare(b)),
  );

for (const agent of [true, false]) {
  const mode = agent ? 'through the agent' : 'in-process';
  test(`getFonts builds, writes and then tracks the catalogue ${mode}`, (t) => {
    const sandbox = sandboxFor(t, { fonts: ['collection.ttc', 'question_typographic.ttf'], agent });
    const { result } = runScenario(sandbox, addFontBetweenTwoCalls, {
      params: { fontFixtures: paths.fontFixtures, fontsFolder: sandbox.fonts, cacheFile: sandbox.cacheFile },
    });
    const file = (name) => path.join(sandbox.fonts, name);

    assert.deepEqual(Object.keys(result.first).sort(), [file('collection.ttc'), file('question_typographic.ttf')]);
    assert.deepEqual(
      result.first[file('collection.ttc')].map((face) => [face.family, face.style]),
      [['Acme Trio', 'Narrow'], ['Acme Trio', 'Wide'], ['Acme Trio', 'Plain']],
    );
    assert.equal(result.cacheAfterFirst.version, 9);
    assert.deepEqual(result.cacheAfterFirst.fonts, result.first);
    assert.deepEqual(Object.keys(result.cacheAfterFirst.fonts_cached_at).sort(), Object.keys(result.first).sort());
    assert.deepEqual([result.cacheAfterFirst.modified_at, result.cacheAfterFirst.modified_fonts], [null, null]);
    assert.deepEqual(result.changesAfterFirst, [null, null]);

    const added = file('variable.ttf');
    assert.deepEqual(Object.keys(result.second).sort(), [...Object.keys(result.first), added].sort());
    assert.ok(result.second[added].every((face) => face.family === 'Acme Sans' && face.variationAxes.length > 0));
    assert.equal(typeof result.modifiedFonts, 'string');
    assert.deepEqual(JSON.parse(result.modifiedFonts), { [added]: result.second[added] });
    assert.ok(
      result.before <= result.modifiedAt && result.modifiedAt <= result.after,
      `${result.modifiedAt} outside [${result.before}, ${result.after}]`,
    );
    // Nothing changed before the third call, so the change of the second stays.
    assert.deepEqual(result.third, result.second);
    assert.equal(result.modifiedAtAfterThird, result.modifiedAt);

    // One agent run to build the catalogue, one for the added font, none without changes.
    assert.equal(sandbox.agentRunCount(), agent ? 2 : 0);
    comparable[mode] = normalise(result.second);
  });
}

test('the agent and the in-process fallback give the same records', () => {
  assert.equal(Object.keys(comparable).length, 2, 'both modes ran');
  assert.deepEqual(comparable['through the agent'], comparable['in-process']);
});
