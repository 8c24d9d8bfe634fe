// The seeded inputs of the differential URL test: URLs built from parts where parsers are known
// to part ways (hosts in many scripts, marks and joiners, bidi text, full-width dots, deviation
// characters, "xn--" labels, IPv4 and IPv6 forms, credentials, ports, paths), and relative
// references against a few bases. The same seed gives the same inputs on every machine.

// A small, fast generator with a 32-bit state (mulberry32): good enough to pick parts.
export function random(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  return {
    int,
    chance: (p) => next() < p,
    pick: (items) => items[int(items.length)],
    // A function of the list, called, or a value of it.
    choose: (items) => {
      const item = items[int(items.length)];
      return typeof item === 'function' ? item() : item;
    },
  };
}

// Code points written as hex numbers and ranges, "0915-0939 0958".
const set = (ranges) => ranges.split(' ').filter(Boolean).flatMap((item) => {
  const [first, last = first] = item.split('-').map((hex) => Number.parseInt(hex, 16));
  return Array.from({ length: last - first + 1 }, (_, i) => String.fromCodePoint(first + i));
});
const script = (letters, marks = '') => ({ letters: set(letters), marks: set(marks) });

// Letters by script, each with marks that script uses; "other" holds symbols, compatibility
// forms (mapped), and code points that are disallowed or unassigned.
const SCRIPTS = {
  latin: script('61-7A 41-5A E0 E9 F1 F6 FC 101 142 153 1C4 130 131 17F 212B FB01 1E9E 149', '300-36F'),
  greek: script('3B1-3C9 391-3A9 390 3C2 1F00 1FB3 345', '301 308 313 342 345'),
  cyrillic: script('430-44F 410-42F 4C0 4CF 4D0 1C80', '306 308 483'),
  armenian: script('561-586 587 531'),
  hebrew: script('5D0-5EA FB1D FB2A', '591-5BD 5C1 5C2'),
  arabic: script('627-63A 641-64A 621 6C0 6CC 6D2 FE8D FEF5 8A0', '64B-65F 670'),
  syriac: script('710-72C', '730-74A'),
  thaana: script('780-7A5', '7A6-7B0'),
  nko: script('7CA-7EA', '7EB-7F3'),
  devanagari: script('915-939 958 929', '93C 94D 901 902 93E-94C'),
  bengali: script('995-9B9', '9BC 9BE 9C7 9CD 9D7'),
  tamil: script('B95-BB9', 'BBE BC6 BCD BD7'),
  malayalam: script('D15-D39', 'D3E D46 D4D D57'),
  thai: script('E01-E2E', 'E31 E34-E3A E47-E4E'),
  lao: script('E81-EA3', 'EB1 EB4 EC8 EBA'),
  tibetan: script('F40-F6C', 'F71-F84 F90-F97'),
  georgian: script('10D0-10FA 10A0-10C5 1C90-1CBA'),
  hangul: script('AC00 D7A3 D55C AE00 1100-1112 1161-1175 11A8-11C2 3131-3163 FFA1 3164 115F'),
  kana: script('3041-3096 30A1-30FA FF66-FF9D 30FC 3005 1B001', '3099 309A FF9E FF9F'),
  han: script('4E00 4F8B 5B50 7F51 5740 4E2D 56FD 2F00 3400 F900 FA10 2F800 20000 30000 2EBF0', '302A 302D'),
  mongolian: script('1820-1842', '1885 1886 18A9'),
  phagspa: script('A840-A861'),
  ethiopic: script('1200-1248', '135D 135F'),
  sidetic: script('10940-10959'),
  other: script(
    '1E900 1E922 10A00 10A10 11013 1D400 1D7CE 24B6 24D0 2460 2488 2474 FF21 FF41 FF10 2160 BD B2 2100 2116 ' +
      '3250 1F12A 1F4A9 2603 2764 1F468 1F1E9 E000 FFFD 378 10FFFF FDD0 0 80 9F 2028',
    '20D0 20E3 1D165 1D167 11046 1ACE 1ACF 1DC0'),
};
const SCRIPT_NAMES = Object.keys(SCRIPTS);
// Digits (European and Arabic), neutrals and marks of direction that sit beside right-to-left text.
const BIDI_NEIGHBOURS = set('30-39 2D 2B 660-669 6F0-6F9 B7 200E 200F 25');
const JOINERS = set('200C 200D');
// Scripts whose letters join, right-to-left and left-to-right, and one whose letters do not.
const JOINING_SCRIPTS = ['arabic', 'syriac', 'nko', 'mongolian', 'phagspa', 'devanagari', 'latin'];
const VIRAMAS = set('94D 9CD BCD D4D E3A 1039 17D2 A806 11046');
const DEVIATIONS = set('DF 3C2 200C 200D');
const IGNORED = set('AD 200B 2060 FE00 FE0F 34F 180B E0100 1BCA0 FEFF');
const DOTS = ['.', '.', '.', '\u3002', '\uff0e', '\uff61'];

// RFC 3492 Punycode, to make "xn--" labels of random text (no library in the test's own code).
function punycodeEncode(text) {
  const input = [...text].map((c) => c.codePointAt(0));
  const adapt = (delta, points, first) => {
    delta = first ? Math.floor(delta / 700) : delta >> 1;
    delta += Math.floor(delta / points);
    let k = 0;
    for (; delta > 455; k += 36) delta = Math.floor(delta / 35);
    return k + Math.floor((36 * delta) / (delta + 38));
  };
  const digit = (d) => String.fromCharCode(d < 26 ? 97 + d : 22 + d);
  let out = input.filter((c) => c < 0x80).map((c) => String.fromCharCode(c)).join('');
  const basic = out.length;
  let handled = basic;
  if (basic > 0) out += '-';
  let n = 0x80;
  let delta = 0;
  let bias = 72;
  while (handled < input.length) {
    const m = Math.min(...input.filter((c) => c >= n));
    delta += (m - n) * (handled + 1);
    n = m;
    for (const c of input) {
      if (c < n) ++delta;
      if (c !== n) continue;
      let q = delta;
      for (let k = 36; ; k += 36) {
        const t = k <= bias ? 1 : k >= bias + 26 ? 26 : k - bias;
        if (q < t) break;
        out += digit(t + ((q - t) % (36 - t)));
        q = Math.floor((q - t) / (36 - t));
      }
      out += digit(q);
      bias = adapt(delta, handled + 1, handled === basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

function makeParts(r) {
  const word = (script, length) => {
    const { letters, marks } = SCRIPTS[script];
    let text = '';
    for (let i = 0; i < length; ++i) {
      text += r.pick(letters);
      if (marks.length > 0 && r.chance(0.25)) text += r.pick(marks);
      if (r.chance(0.04)) text += r.pick(VIRAMAS);
      if (r.chance(0.04)) text += r.pick(JOINERS);
    }
    return text;
  };
  const joinedWord = (joiners) => {
    const joined = () => `${word(r.pick(JOINING_SCRIPTS), r.int(3))}${r.pick([...VIRAMAS, '', '', ''])}${r.pick(JOINERS)}`;
    return `${Array.from({ length: joiners }, joined).join('')}${word(r.pick(JOINING_SCRIPTS), r.int(3))}`;
  };
  const anyCodePoint = () => {
    // Mostly the planes people write in; surrogates become U+FFFD on every side.
    const plane = r.pick([0, 0, 0, 0, 1, 1, 2, 3, 14, 15]);
    return String.fromCodePoint(plane * 0x10000 + r.int(0x10000));
  };
  const ascii = () => r.choose([
    () => r.pick(['www', 'example', 'vexlo', 'mail', 'a', 'x', 'co', 'com', 'de', 'org', 'localhost', 'test']),
    () => word('latin', 1 + r.int(8)).replace(/[^\x00-\x7f]/gu, 'q'),
    () => `${r.pick(['a', 'ab', 'xn', '-', 'a-', '-a', '1', '09', '0x'])}${r.pick(['', '-', '--', '1', 'z'])}`,
  ]);
  const idnLabel = () => r.choose([
    () => word(r.pick(SCRIPT_NAMES), 1 + r.int(6)),
    // right-to-left text next to digits and neutrals: the bidi rule's six conditions
    () => {
      const rtl = word(r.pick(['hebrew', 'arabic', 'syriac', 'thaana', 'nko', 'sidetic']), 1 + r.int(4));
      return `${r.chance(0.5) ? r.pick(BIDI_NEIGHBOURS) : ''}${rtl}${r.chance(0.6) ? r.pick(BIDI_NEIGHBOURS) : ''}`;
    },
    // joiners where RFC 5892's contexts allow them and where they do not
    // (one, or several in a label, each with its own context)
    () => joinedWord(1),
    () => joinedWord(2 + r.int(3)),
    () => `${r.pick(['', 'a', 'fa', 'stra'])}${r.pick(DEVIATIONS)}${r.pick(['', 'e', 'ss', 'd'])}`,
    () => `${ascii()}${r.pick(IGNORED)}${ascii()}`,
    // a mark first, or marks stacked in any order
    () => `${r.pick(SCRIPTS.latin.marks.concat(SCRIPTS.other.marks))}${word('latin', 1 + r.int(3))}`,
    () => {
      const marks = [...SCRIPTS.latin.marks, ...SCRIPTS.hebrew.marks, ...SCRIPTS.other.marks];
      return `${r.pick(SCRIPTS.latin.letters)}${Array.from({ length: 2 + r.int(6) }, () => r.pick(marks)).join('')}`;
    },
    () => Array.from({ length: 1 + r.int(4) }, anyCodePoint).join(''),
    () => `${ascii()}${anyCodePoint()}`,
  ]);
  const aceLabel = () => r.choose([
    () => `xn--${punycodeEncode(idnLabel())}`,
    () => `XN--${punycodeEncode(idnLabel()).toUpperCase()}`,
    () => `xn--${punycodeEncode(word(r.pick(SCRIPT_NAMES), 1 + r.int(5)))}`,
    () => `xn--${r.pick(['', '-', '--', '-tda', '--tda', 'a', 'ab-', 'abc-', 'tda', 'zz', '99999999999', '0', 'a-ecp',
      '7ba', 'ls8h', 'ssa73l', 'xn--a'])}`,
    () => `xn--${punycodeEncode(`${ascii()}\u0301`)}`,
  ]);
  const label = () => r.choose([ascii, ascii, idnLabel, idnLabel, idnLabel, aceLabel]);
  const domain = () => {
    const count = 1 + r.int(4);
    let text = '';
    for (let i = 0; i < count; ++i) {
      if (i > 0) text += r.pick(DOTS);
      text += label();
    }
    if (r.chance(0.05)) text += r.pick(DOTS);
    return text;
  };
  const percentEncode = (text) =>
    [...new TextEncoder().encode(text)].map((byte) => `%${byte.toString(16).padStart(2, '0')}`).join('');
  const number = () => r.choose([
    () => String(r.int(256)),
    () => String(r.int(4294967297)),
    () => `0x${r.int(65536).toString(16)}`,
    () => `0X${r.int(256).toString(16).toUpperCase()}`,
    () => `0${r.int(512).toString(8)}`,
    () => r.pick(['0', '00', '0x', '08', '09', '256', '4294967295', '4294967296', '99999999999999999999', '1e1', '',
      ' 1']),
  ]);
  const ipv4 = () => {
    const text = Array.from({ length: 1 + r.int(5) }, number).join('.');
    if (r.chance(0.1)) return `${text}.`;
    // full-width digits and ideographic full stops map to an IPv4 address
    if (r.chance(0.1)) return text.replace(/\./gu, '\u3002').replace(/[0-9]/gu, (d) => String.fromCharCode(0xff10 + Number(d)));
    return text;
  };
  const piece = () => r.pick(['0', '1', 'ffff', 'FFFF', 'abcd', '0000', '00000', 'g', '', '12345', 'fe80', '7f']);
  const ipv6 = () => r.choose([
    () => Array.from({ length: 8 }, piece).join(':'),
    () => `${Array.from({ length: r.int(4) }, piece).join(':')}::${Array.from({ length: r.int(4) }, piece).join(':')}`,
    () => `::ffff:${ipv4()}`,
    () => `${piece()}::${r.int(300)}.${r.int(300)}.${r.int(300)}.${r.int(300)}`,
    () => r.pick(['::', '::1', ':::', '1:::2', '::1::', '1:2:3:4:5:6:7:8:9', '::%25eth0', 'fe80::1%eth0', ' ::1', '::1 ',
      '0:0:0:0:0:0:0:0', '1::', '::1.2.3', '::1.2.3.4.5', ':1', '1:']),
  ]);
  const host = () => r.choose([
    domain, domain, domain, domain, domain,
    () => (r.chance(0.5) ? ipv4() : `${domain()}.${ipv4()}`),
    () => `[${ipv6()}]`,
    () => `${label()}${percentEncode(label())}${r.pick(['', '%2E', '%2e', '%00', '%zz', '%', '%41'])}`,
    // forbidden code points, some only once mapped (U+FE6B to "@", U+2100 to "a/c")
    () => `${ascii()}${r.pick([' ', '%20', '<', '>', '^', '|', '\\', '*', '~', '"', '`', '{', '\t', '\u00a0', '\ufe6b',
      '\uff03', '\u2100', '\uff0f'])}${ascii()}`,
  ]);
  const userinfo = () => {
    const part = () => r.choose([
      () => r.pick(['user', 'User', 'a b', 'us%20er', 'u@v', '', '%', '%41', 'ü', '\u{1d518}', '\u{1f600}', '€', 'a:b',
        '[x]', '"q"', '`', '^', '|', '\u0000', 'name;x']),
      () => word(r.pick(SCRIPT_NAMES), 1 + r.int(4)),
      () => Array.from({ length: 1 + r.int(3) }, anyCodePoint).join(''),
    ]);
    return r.choose([
      () => `${part()}@`, () => `${part()}:${part()}@`, () => `:${part()}@`, '@', ':@', () => `${part()}@${part()}@`,
    ]);
  };
  const port = () => r.choose([
    '', '', '', ':', ':80', ':443', ':21', ':0', ':65535', ':65536', ':008080', ':8a', ':-1', ':99999999999',
    ':\uff18\uff10',
    () => `:${r.int(70000)}`,
  ]);
  const segment = () => r.choose([
    () => r.pick(['a', 'b c', '.', '..', '%2e', '.%2E', '%2e%2e', '...', '', 'x%2Fy', 'C:', 'c|', 'ü', '\u{1f4a9}', '%zz',
      'é', '\t', '\\', 'a\\b', '[', "'", '"', '<>', '^', '`', '{}', '|']),
    () => word(r.pick(SCRIPT_NAMES), 1 + r.int(4)),
  ]);
  const path = () => (r.chance(0.1) ? '' : `/${Array.from({ length: r.int(5) }, segment).join(r.chance(0.9) ? '/' : '\\')}`);
  const QUERIES = ['', 'q=1', "a='b'", 'x="y"', 'ü=ö', 'a b', '<>', '`', '{}', '#', '%', '%2', '\u{1f600}', "'",
    'desktop-link-click-timestamp=1'];
  const query = () => (r.chance(0.7) ? '' : `?${r.pick(QUERIES)}`);
  const fragment = () => (r.chance(0.8) ? '' : `#${r.pick(['', 'f', 'a b', '`', '"', '<>', 'ü', '#', '\u{1f600}', '%zz'])}`);
  return { host, userinfo, port, path, query, fragment, domain, ipv4, ipv6 };
}

const BASES = [
  'https://user:pass@vexlo.test:8443/a/b/c?q=1#f',
  'http://example.com/dir/file',
  'file:///C:/dir/file',
  'file://host/share/x',
  'vexlo://host/a/b?q#f',
  'sc:opaque-path',
  'https://\u00fc.example/',
];

// `count` inputs as [input, base or null].
export function generateInputs(seed, count) {
  const r = random(seed);
  const p = makeParts(r);
  const special = ['http', 'https', 'ws', 'wss', 'ftp', 'HTTPS', 'hTtP'];
  const inputs = [];
  for (let i = 0; i < count; ++i) {
    const kind = r.int(20);
    let input;
    let base = null;
    if (kind < 8) {
      // a host on its own, the way the IDNA cases are tried
      input = `https://${p.host()}/`;
    } else if (kind < 15) {
      const scheme = r.pick(special);
      const slashes = r.pick(['//', '//', '//', '/', '', '\\\\', '///', '/\\']);
      const userinfo = r.chance(0.3) ? p.userinfo() : '';
      input = `${scheme}:${slashes}${userinfo}${p.host()}${p.port()}${p.path()}${p.query()}${p.fragment()}`;
    } else if (kind < 16) {
      const host = r.chance(0.5) ? p.host() : '';
      input = `${r.pick(['file:', 'FILE:'])}${r.pick(['//', '///', '/', ''])}${host}${p.path()}${p.query()}${p.fragment()}`;
    } else if (kind < 17) {
      const scheme = r.pick(['vexlo', 'sc', 'foo', 'mailto', 'javascript', 'data', 'blob', 'non-special', 'a+b', 'x.y']);
      const host = r.chance(0.5) ? p.host() : '';
      input = `${scheme}:${r.pick(['//', '', '/'])}${host}${p.path()}${p.query()}${p.fragment()}`;
      if (input.startsWith('blob:') && r.chance(0.5)) input = `blob:https://${p.host()}${p.path()}`;
    } else {
      input = r.choose([
        () => `//${p.host()}${p.port()}${p.path()}`,
        () => `${p.path()}${p.query()}${p.fragment()}`,
        () => `${p.path().slice(1)}${p.query()}`,
        () => `${p.query() || '?x'}${p.fragment()}`,
        () => `\\\\${p.host()}\\x`,
      ]);
      base = r.pick(BASES);
    }
    // Leading and trailing C0 controls and spaces are stripped, tabs and newlines removed anywhere.
    if (r.chance(0.03)) input = `${r.pick([' ', '\t', '\u0000', '\u001f'])}${input}${r.pick([' ', '\n', ''])}`;
    if (r.chance(0.03)) {
      const at = r.int(input.length + 1);
      input = `${input.slice(0, at)}${r.pick(['\t', '\n', '\r'])}${input.slice(at)}`;
    }
    inputs.push([input, base]);
  }
  return inputs;
}
