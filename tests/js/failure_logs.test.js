'use strict';
// What the module writes to standard error when something goes wrong that JavaScript sees only as
// missing fonts or the fixed preview error: one row per kind of failure, each in a sandbox of its
// own with an agent stand-in that fails that way, under the default filter (no VEXLO_LOG).

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');

const { paths, sandboxFor, runScenario } = require('./helpers');

// One log line: [time LEVEL target] message.
const LINE = /^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ (WARN|ERROR) vexlo_font_lib\] \[fonts\] (.*)$/;

// `metadata` is the stand-in's shell text for its metadata runs (-m), `preview` for its preview
// runs; `mode` the agent file's mode; `limitMs` the agent's time limits. A failure that is tried
// again (a batch, then each file) may be logged once per try; `once` rows must be logged exactly
// once.
// A crash by SIGSEGV. The shell is replaced by one without the preloaded libraries of a sanitizer
// build, whose signal handler would turn the signal into an exit status.
const CRASH = "exec env -u LD_PRELOAD /bin/sh -c 'kill -SEGV $$'";

const ROWS = [
  {
    kind: 'no agent at all: one warning, however many calls',
    agent: false,
    expected: /^no font agent found \(.*\); fonts are read and previews drawn in this process$/,
    once: true,
  },
  {
    kind: 'an agent that cannot be started',
    mode: 0o644,
    expected: /^failed to start the font agent: Permission denied/,
  },
  {
    kind: 'an agent that hangs',
    metadata: 'sleep 30',
    limitMs: 1000,
    expected: /^font agent timed out after 1000 ms on 1 path\(s\); it was stopped$/,
  },
  {
    kind: 'an agent that crashes',
    metadata: CRASH,
    expected: /^font agent was killed by signal 11 on 1 path\(s\); its answer was dropped$/,
  },
  {
    kind: 'an answer that cannot be read',
    metadata: "echo 'no JSON here'",
    expected: /^font agent's answer on 1 path\(s\) cannot be read; it was dropped$/,
  },
  {
    kind: 'a file over a limit',
    fonts: [['oversized.ttf', path.join(paths.fontFixtures, 'oversized')]],
    expected: /^(font agent: )?font file left out of the catalogue, it has .*oversized\.ttf/,
  },
  {
    kind: 'a preview that fails, with the agent\'s reason',
    preview: "echo 'Missing glyphs.' >&2",
    expected: /^no preview of ".*vox\.ttf": failed to generate SVG: Missing glyphs\.$/,
  },
  {
    kind: 'a preview whose agent crashes',
    preview: CRASH,
    expected: /^no preview of ".*vox\.ttf": failed to generate SVG: process returned empty SVG: the font agent was killed by signal 11$/,
  },
  {
    kind: 'a preview whose agent hangs',
    preview: 'sleep 30',
    limitMs: 1000,
    expected: /^no preview of ".*vox\.ttf": failed to generate SVG: the font agent did not finish within 1000 ms and was stopped$/,
  },
];

// Runs in the child: the catalogue twice and one preview.
function callEverything(native, { vox, limitMs }) {
  if (limitMs) native.__setAgentTimeLimits(limitMs);
  native.getFonts();
  native.getFonts();
  attempt(() => native.getFontPreview(vox, 12, '', '', ''));
}

for (const row of ROWS) {
  test(row.kind, (t) => {
    const sandbox = sandboxFor(t, { agent: row.agent !== false, previewAgent: row.preview });
    const vox = sandbox.addFont('vox.ttf', paths.previewFixtures);
    for (const [name, from] of row.fonts ?? []) sandbox.addFont(name, from);
    const wrapper = path.join(sandbox.root, 'Library', 'VexloAgent.app', 'Contents', 'MacOS', 'vexlo_agent');
    if (row.metadata) {
      fs.writeFileSync(wrapper, `#!/bin/sh\nif [ "$1" = -m ]; then\n${row.metadata}\nexit\nfi\nexec '${paths.agent}' "$@"\n`);
    }
    if (row.mode) fs.chmodSync(wrapper, row.mode);
    const { stderr } = runScenario(sandbox, callEverything, {
      modulePath: paths.testModule,
      params: { vox, limitMs: row.limitMs },
      env: { VEXLO_LOG: '' },
    });
    const messages = stderr.split('\n').filter((line) => LINE.test(line)).map((line) => line.match(LINE)[2]);
    const found = messages.filter((message) => row.expected.test(message)).length;
    assert.ok(row.once ? found === 1 : found >= 1, `${row.expected} ${row.once ? 'once ' : ''}in:\n${stderr}`);
  });
}
