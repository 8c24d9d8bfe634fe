'use strict';
// getFontsModifiedAt and getModifiedFonts report what the cache file holds when nothing changed
// since: a number equal to the stored seconds, the stored map as JSON text, or null.

const assert = require('node:assert/strict');
const test = require('node:test');

const { sandboxFor, runScenario } = require('./helpers');

const FACE = {
  family: 'Acme Sans',
  style: 'Regular',
  postscript: 'AcmeSans-Regular',
  weight: 400,
  stretch: 5,
  italic: false,
  variationAxes: [{ tag: 'wght', name: 'Weight', value: 400, min: 200, max: 900, default: 400, hidden: false }],
  modified_at: 1700000000,
  user_installed: true,
};

const CASES = [
  { name: 'null values', stored: { modified_at: null, modified_fonts: null }, modifiedAt: null, modifiedFonts: null },
  { name: 'missing keys', stored: {}, modifiedAt: null, modifiedFonts: null },
  { name: 'an empty change', stored: { modified_at: 1765798393, modified_fonts: {} }, modifiedAt: 1765798393, modifiedFonts: {} },
  {
    name: 'the largest exact integer',
    stored: { modified_at: Number.MAX_SAFE_INTEGER, modified_fonts: { '/fonts/acme.ttf': [FACE] } },
    modifiedAt: Number.MAX_SAFE_INTEGER,
    modifiedFonts: { '/fonts/acme.ttf': [FACE] },
  },
  { name: 'a time before 1970', stored: { modified_at: -86400 }, modifiedAt: -86400, modifiedFonts: null },
];

for (const { name, stored, modifiedAt, modifiedFonts } of CASES) {
  test(`a cache file with ${name}`, (t) => {
    // No font files and an empty catalogue: loading the file finds nothing to update.
    const sandbox = sandboxFor(t);
    sandbox.writeCacheFile({ fonts: {}, fonts_cached_at: {}, version: 9, ...stored });
    const { result } = runScenario(sandbox, (native) => ({
      modifiedAt: native.getFontsModifiedAt(),
      modifiedFonts: native.getModifiedFonts(),
    }));
    assert.equal(result.modifiedAt, modifiedAt);
    if (modifiedFonts === null) {
      assert.equal(result.modifiedFonts, null);
    } else {
      assert.equal(typeof result.modifiedFonts, 'string');
      assert.deepEqual(JSON.parse(result.modifiedFonts), modifiedFonts);
    }
  });
}
