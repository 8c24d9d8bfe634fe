'use strict';
// Resolving Node-API in a host that lacks it: host_without_node_api offers only napi_get_version,
// reporting version 7. Loading the module warns about the version (naming the minimum, 8) and about
// each missing function, and the first call of a missing one ends the process with a message.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const test = require('node:test');

const { paths } = require('./helpers');

test('missing Node-API functions become placeholders that end the process when called', () => {
  const host = process.env.HOST_WITHOUT_NODE_API;
  assert.ok(host, 'HOST_WITHOUT_NODE_API is not set; run the JavaScript tests through ctest');
  const child = spawnSync(host, [paths.module], { encoding: 'utf8', timeout: 60_000, killSignal: 'SIGKILL' });
  assert.equal(child.error, undefined);
  assert.equal(child.signal, 'SIGABRT', child.stderr);

  const lines = child.stderr.trimEnd().split('\n');
  const missing = lines.filter((line) => /warning: the host has no Node-API function napi_\w+;/.test(line));
  assert.ok(missing.some((line) => line.includes(' napi_create_function;')));
  assert.ok(!missing.some((line) => line.includes(' napi_get_version;')));
  assert.ok(lines.some((line) => line.includes('warning') && line.includes('8') && line.includes('has 7')), child.stderr);
  assert.equal(lines.at(-1), 'desktop_native: the Node-API symbol napi_create_function has not been loaded');
  assert.ok(!child.stderr.includes('registration returned'));
});
