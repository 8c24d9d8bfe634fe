'use strict';
// Internal failures, raised through the test build's __triggerInternalFailure(kind, text): each
// becomes an Error with the internal-error phrase, any JavaScript exception already pending is
// dropped, a diagnostic naming the thread and the source location goes to standard error, and
// the process goes on.

const assert = require('node:assert/strict');
const test = require('node:test');

const { paths, sandboxFor, runScenario, INTERNAL_ERROR_PHRASE } = require('./helpers');

const CASES = [
  { kind: 'raise', text: 'boom', message: `${INTERNAL_ERROR_PHRASE}: boom`, site: 'test_hooks.cc' },
  { kind: 'raise-without-text', text: '', message: INTERNAL_ERROR_PHRASE, site: 'test_hooks.cc' },
  { kind: 'raise-after-throw', text: 'after a throw', message: `${INTERNAL_ERROR_PHRASE}: after a throw`, site: 'test_hooks.cc' },
  // A standard exception from below is handled like one of ours, located at the boundary.
  { kind: 'foreign', text: 'bad variant', message: `${INTERNAL_ERROR_PHRASE}: bad variant`, site: 'boundary.cc' },
];

test('internal failures become Errors with the internal-error phrase and the process survives', (t) => {
  const sandbox = sandboxFor(t);
  const { result, stderr } = runScenario(
    sandbox,
    (native, { cases }) => ({
      outcomes: cases.map(({ kind, text }) => attempt(() => native.__triggerInternalFailure(kind, text))),
      afterwards: attempt(() => native.getFontsModifiedAt()),
    }),
    { modulePath: paths.testModule, params: { cases: CASES } },
  );
  assert.deepEqual(
    result.outcomes,
    CASES.map(({ message }) => ({ threw: 'Error', message })),
  );
  assert.deepEqual(result.afterwards, { value: null });

  const diagnostics = stderr.split('\n').filter((line) => line.includes('internal failure'));
  assert.equal(diagnostics.length, CASES.length, stderr);
  CASES.forEach(({ text, site }, i) => {
    const pattern = new RegExp(
      `^desktop_native: thread ('[^']+' \\(id \\d+\\)|id \\d+) hit an internal failure at \\S*${site.replace('.', '\\.')}:\\d+:\\d+ \\(.+\\)` +
        (text ? `: ${text}$` : '$'),
    );
    assert.match(diagnostics[i], pattern);
  });
});
