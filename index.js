'use strict';

// The native module as CMake builds it (`cmake --preset default && cmake --build --preset default`).
// Every function runs synchronously on the calling thread except getMacOsGpuData, which returns a
// promise; see index.d.ts for what each returns.
module.exports = require('./build/lib/desktop_native.node');
