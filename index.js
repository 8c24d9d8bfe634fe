'use strict';

// The native module. In a checkout it is the one CMake builds (build/lib/desktop_native.node);
// in an installed package, the prebuilt one for this platform under prebuilds/<platform>-<arch>/,
// found by node-gyp-build, with the font agent beside it. See index.d.ts for what each function
// does, and README.md ("Using the module from an app") for workers, logs and the agent.
const fs = require('node:fs');
const path = require('node:path');

const checkoutBuild = path.join(__dirname, 'build', 'lib', 'desktop_native.node');

module.exports = fs.existsSync(checkoutBuild) ? require(checkoutBuild) : require('node-gyp-build')(__dirname);
