// Typings of the native module desktop_native.node, in the order in which it registers its
// functions. getFonts, getFontPreview, getFontsModifiedAt and getModifiedFonts run synchronously
// and block the calling thread, including any font agent run they wait for; getFontsAsync and
// getFontPreviewAsync do the same work on a worker thread and give the same results as promises.
// Arguments beyond those listed are ignored; a missing argument throws the TypeError "not enough
// arguments", one of the wrong type "failed to downcast any to string", "failed to downcast any
// to number" or "failed to downcast any to function" (arguments are checked in order), with the
// function's name as its `code` ("desktop_native::get_font_preview"); the promise forms reject
// with that TypeError instead of throwing it. An unexpected fault inside the module throws an
// Error whose message starts with "an internal error occurred in the desktop_native module".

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

/** How far the reading of font files has got, as getFontsAsync reports it. */
export interface FontsProgress {
  /** Files read so far in this update. */
  filesDone: number;
  /** Files this update reads: the new and changed ones, or every one when the cache is built. */
  filesTotal: number;
}

/**
 * The Error every failed preview throws (or rejects with). Its message is always "Unable to
 * fetch font preview."; `code` and `cause` say why.
 */
export interface FontPreviewError extends Error {
  /**
   * The kind of failure: "InvalidPathParameter" (the path is not in the catalogue),
   * "FailedToCorrectPath" (no readable file for it), "FailedToGenerateSvg" (the face could not
   * be drawn: the agent's message, a time-out, a crash), "SpawnFailure".
   */
  code: 'InvalidPathParameter' | 'FailedToCorrectPath' | 'FailedToGenerateSvg' | 'SpawnFailure';
  /** An Error whose message is the catalogue's text, such as "failed to generate SVG: Missing glyphs.". */
  cause: Error;
}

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
 * @throws {FontPreviewError} "Unable to fetch font preview." for any failure, whatever its
 * cause, which its `code` and `cause` give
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

/**
 * getFonts as a promise: the same text, with the work (the update, any font agent run) on a
 * worker thread, so the calling thread is never blocked. Calls made while an update is under
 * way, from this thread or any other (worker threads may call it too), wait for that update and
 * get its result instead of starting another.
 * @param progress called on the calling thread while font files are being read (when the cache
 * is built, or new or changed files are found), at most a few times a second, the last time with
 * filesDone equal to filesTotal; not called when nothing needs reading. An exception it throws
 * is reported as uncaught, and the update goes on.
 */
export function getFontsAsync(progress?: (progress: FontsProgress) => void): Promise<string>;

/**
 * getFontPreview as a promise: the same SVG text, or a rejection with the same
 * {@link FontPreviewError}, with the work on a worker thread.
 */
export function getFontPreviewAsync(
  path: string,
  fontSize: number,
  postscriptName: string,
  family: string,
  style: string,
): Promise<string>;
