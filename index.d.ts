// Typings of the native module desktop_native.node, in the order in which it registers its
// functions. All functions but getMacOsGpuData run synchronously and block the calling thread,
// including any font agent run they wait for. Arguments beyond those listed are ignored; a missing
// argument throws the TypeError "not enough arguments", one of the wrong type "failed to downcast
// any to string" or "failed to downcast any to number" (arguments are checked in order). An
// unexpected fault inside the module throws an Error whose message starts with
// "an internal error occurred in the desktop_native module".

/** One variation axis of a variable face, with this face's position on it. */
export interface FontVariationAxisInfo {
  /** Four-character axis tag, such as "wght" or "wdth". */
  tag: string;
  /** The axis's display name. */
  name: string;
  /** This face's coordinate on the axis. */
  value: number | null;
  /** Lowest coordinate. */
  min: number | null;
  /** Highest coordinate. */
  max: number | null;
  /** Default coordinate. */
  default: number | null;
  /** The font asks that the axis not be shown to users. */
  hidden: boolean;
}

/** One face of one font file. */
export interface FontInfo {
  /** Family name of the face. */
  family: string;
  /** Style (subfamily) name. */
  style: string;
  /** PostScript name. */
  postscript: string;
  /** Weight class: 400 regular, 700 bold. */
  weight: number;
  /** Width class: 1 to 9, 5 normal. */
  stretch: number;
  /** The face is italic or oblique. */
  italic: boolean;
  /** The axes of a variable face; absent for a face without axes. */
  variationAxes?: FontVariationAxisInfo[];
  /** The file's status-change time in whole seconds since 1970 when the record was made; 0 if unknown. */
  modified_at: number;
  /** The file belongs to the user rather than to the system. */
  user_installed: boolean;
}

/**
 * What the JSON texts of getFonts and getModifiedFonts parse to: font file path → its faces, in
 * the order they were read. The order of the paths carries no meaning. (Axis coordinates that are
 * not finite numbers come out as null.)
 */
export type FontMap = Record<string, FontInfo[]>;

/** One GPU and memory measurement. */
export interface MacOsGpuData {
  /** GPU load as a fraction from 0 to 1 (a fully busy GPU gives 1, not 100). */
  gpuUsagePercent: number;
  /** Total physical memory in bytes. */
  ramTotal: number;
  /** Memory in use in bytes. */
  ramUsage: number;
}

/**
 * Brings the font catalogue up to date with the font files installed now (the first call of a
 * process reads or builds the persistent cache, which can take long) and returns every font file
 * with its faces as pretty-printed JSON text of a {@link FontMap}.
 */
export function getFonts(): string;

/**
 * Renders a preview of one face of a font file, its family name set in that face, as an SVG
 * document and returns its text. Only paths in the catalogue are previewed: a path getFonts has
 * not listed, or whose file changed, brings the catalogue up to date first, and one still not in
 * it fails without being opened. The face shown is the file's face (or named instance of a
 * variable face) whose PostScript name, or else family and style, match; the first one when none
 * does. It is rendered by the font agent (one kept running across previews, restarted should a
 * font crash it), or in this process when the agent cannot be found; a face that cannot be shown
 * fails the same way in both. A preview that crashes or hangs the agent is tried once more with a
 * fresh one. A preview the agent could not make (or that crashed or hung the fresh one as well)
 * fails again at once, without a new attempt, until the file or the agent changes.
 * @param path the font file's path, as getFonts lists it
 * @param fontSize the size in pixels, narrowed to single precision
 * @param postscriptName the face's PostScript name ("" when unknown)
 * @param family the face's family name ("" when unknown)
 * @param style the face's style name ("" when unknown)
 * @throws Error "Unable to fetch font preview." for any failure, whatever its cause
 */
export function getFontPreview(
  path: string,
  fontSize: number,
  postscriptName: string,
  family: string,
  style: string,
): string;

/**
 * Returns when the last update that changed the catalogue happened, in whole seconds since
 * 1970-01-01 UTC, or null when no update has changed anything yet. Never updates the catalogue
 * itself: it reports the last getFonts (or preview) call that found a change.
 */
export function getFontsModifiedAt(): number | null;

/**
 * Returns the fonts that the last changing update added or altered, as pretty-printed JSON text
 * of a {@link FontMap} ("{}" when that update only removed files), or null when no update has
 * changed anything yet. Never updates the catalogue itself.
 */
export function getModifiedFonts(): string | null;

/**
 * Measures GPU load and memory use over about 100 milliseconds on a worker thread. Never throws:
 * the promise rejects with Error "Failed to create GPU metrics sampler" when the GPU cannot be
 * described on this machine, or "Failed to get GPU metrics" when sampling fails.
 */
export function getMacOsGpuData(): Promise<MacOsGpuData>;
