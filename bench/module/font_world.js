'use strict';
// What the module benchmarks share: a scratch folder laid out as the module expects it from a
// `node` host (a HOME of its own, a working folder with the agent at ../Library/VexloAgent.app/
// Contents/MacOS/vexlo_agent), and optionally a font set of a given size made of hard links of
// this machine's font files, seen through a private FONTCONFIG_FILE.

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// Makes the scratch folder under `root` (a new temporary one when not given) and gives its
// places and the environment for a process that is to use it.
function makeFontWorld({ agentPath, setSize = 0, root } = {}) {
  root = root || fs.mkdtempSync(path.join(os.tmpdir(), 'vexlo-module-bench-'));
  const bundle = path.join(root, 'Library', 'VexloAgent.app', 'Contents', 'MacOS');
  fs.mkdirSync(bundle, { recursive: true });
  fs.symlinkSync(agentPath, path.join(bundle, 'vexlo_agent'));
  const world = { root, home: path.join(root, 'home'), work: path.join(root, 'work'), fonts: [], env: {} };
  fs.mkdirSync(world.home);
  fs.mkdirSync(world.work);
  world.env.HOME = world.home;
  if (setSize > 0) {
    // Only the extensions that every listing takes, so that fc-list and the catalogue see one set.
    const listed = spawnSync('fc-list', ['--format', '%{file}\n'], { encoding: 'utf8', maxBuffer: 64 << 20 });
    const sources = [...new Set(listed.stdout.split('\n'))].filter((file) => /\.(otc|otf|ttc|ttf|woff2?)$/i.test(file));
    const set = path.join(root, 'fonts');
    for (let made = 0, copy = 0; made < setSize; copy += 1) {
      const folder = path.join(set, `c${copy}`);
      fs.mkdirSync(folder, { recursive: true });
      for (let i = 0; i < sources.length && made < setSize; i += 1, made += 1) {
        const file = path.join(folder, `${i}_${path.basename(sources[i])}`);
        fs.linkSync(sources[i], file);
        world.fonts.push(file);
      }
    }
    const conf = path.join(root, 'fonts.conf');
    fs.writeFileSync(conf, `<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n` +
      `<fontconfig>\n  <dir>${set}</dir>\n  <cachedir>${path.join(root, 'fccache')}</cachedir>\n</fontconfig>\n`);
    world.env.FONTCONFIG_FILE = conf;
    spawnSync('fc-cache', { timeout: 3_600_000, env: { ...process.env, ...world.env } });
  }
  world.remove = () => fs.rmSync(root, { recursive: true, force: true });
  return world;
}

// Puts this process into the world: both reach the module's getenv and getcwd, since node sets
// the process's real environment and folder.
function enterFontWorld(world) {
  Object.assign(process.env, world.env);
  process.chdir(world.work);
}

module.exports = { makeFontWorld, enterFontWorld };
