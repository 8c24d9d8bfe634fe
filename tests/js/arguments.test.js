'use strict';
// The argument readers, through the test build's __readArguments(pattern, ...): arguments are
// read strictly in order, so the first bad one decides the TypeError, whose code names the
// function.

const assert = require('node:assert/strict');
const test = require('node:test');

const { paths } = require('./helpers');

const native = require(paths.testModule);

const CASES = [
  { args: ['sns', 'a', 1.5, 'é\u0000🙂'], value: 'a,1.5,é\u0000🙂' },
  { args: ['sn', '', -0.1], value: ',-0.1' },
  { args: ['n', 12.3, 'ignored', {}], value: '12.3' },
  { args: [], error: 'not enough arguments' },
  { args: ['sn', 'a'], error: 'not enough arguments' },
  { args: ['sn', undefined, 1], error: 'failed to downcast any to string' },
  { args: ['s', 1], error: 'failed to downcast any to string' },
  { args: ['s', new String('boxed')], error: 'failed to downcast any to string' },
  { args: ['n', '1'], error: 'failed to downcast any to number' },
  { args: ['nn', 1n, 2], error: 'failed to downcast any to number' },
  // The second argument is read before the count matters for the third.
  { args: ['ns', 'x'], error: 'failed to downcast any to number' },
];

for (const { args, value, error } of CASES) {
  test(`__readArguments(${args.map((a) => (typeof a === 'bigint' ? `${a}n` : JSON.stringify(a))).join(', ')})`, () => {
    if (error) {
      assert.throws(
        () => native.__readArguments(...args),
        (e) => e instanceof TypeError && e.message === error && e.code === 'desktop_native::read_arguments',
      );
    } else {
      assert.equal(native.__readArguments(...args), value);
    }
  });
}
