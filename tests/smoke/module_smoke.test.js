'use strict';
// The shipped module in a real node on the machine at hand, with no stand-in controls: it loads
// (so its exported symbol and link flags are right), exports its functions, and measures GPU
// and memory or rejects with the sampler message (an Intel Mac or a virtual machine has no GPU
// performance-state channel). It reads no fonts, so it leaves the user's files alone.

const assert = require('node:assert/strict');
const test = require('node:test');

const modulePath = process.env.DESKTOP_NATIVE_MODULE;

test('the module loads and exports its functions', () => {
  const native = require(modulePath);
  assert.deepEqual(Object.keys(native), [
    'getFonts',
    'getFontPreview',
    'getFontsModifiedAt',
    'getModifiedFonts',
    'getMacOsGpuData',
    'getFontsAsync',
    'getFontPreviewAsync',
  ]);
});

test('getMacOsGpuData measures this machine or rejects with the sampler message', async () => {
  const native = require(modulePath);
  const outcome = await native.getMacOsGpuData().then(
    (value) => ({ value }),
    (error) => ({ error }),
  );
  if (outcome.error) {
    assert.equal(outcome.error.message, 'Failed to create GPU metrics sampler');
    return;
  }
  const { gpuUsagePercent, ramTotal, ramUsage } = outcome.value;
  assert.ok(gpuUsagePercent >= 0 && gpuUsagePercent <= 1.01, `gpuUsagePercent ${gpuUsagePercent}`);
  assert.ok(ramTotal > 0, `ramTotal ${ramTotal}`);
  assert.ok(ramUsage > 0 && ramUsage <= ramTotal, `ramUsage ${ramUsage} of ${ramTotal}`);
});
