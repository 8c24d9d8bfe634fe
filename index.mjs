// The ES module entry: the same native module as index.js (node loads an addon only through
// require), with its functions as named exports.
import { createRequire } from 'node:module';

const native = createRequire(import.meta.url)('./index.js');

export const {
  getFonts,
  getFontPreview,
  getFontsModifiedAt,
  getModifiedFonts,
  getMacOsGpuData,
  getFontsAsync,
  getFontPreviewAsync,
} = native;
export default native;
