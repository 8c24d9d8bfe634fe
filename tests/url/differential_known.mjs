// The known differences between our parser and the references of the differential test, by
// cause: each with the reference it concerns, a one-line reason, and a test that recognises it
// from the input and the results (an href, or null for a failure). A difference with Node's URL
// counts as known only where whatwg-url, the URL Standard's own implementation, gives what we
// give (or differs for a known cause of its own), so none of these can hide a fault of ours.
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../package.json', import.meta.url));
const tr46 = require('tr46');

// The URL Standard's options for domain to ASCII.
const OPTIONS = {
  checkHyphens: false,
  checkBidi: true,
  checkJoiners: true,
  useSTD3ASCIIRules: false,
  transitionalProcessing: false,
  verifyDNSLength: false,
  ignoreInvalidPunycode: false,
};
const valid = (domain, options = {}) => tr46.toASCII(domain, { ...OPTIONS, ...options }) !== null;

const hostname = (href) => new URL(href).hostname;
// The labels of an ASCII hostname with "xn--" labels decoded; a label that does not decode stays.
const labels = (host) => tr46.toUnicode(host, OPTIONS).domain.split('.');
const JOINERS = new Set(['\u200c', '\u200d']);

// The joiners of `label` that fail RFC 5892's contexts on their own: each is judged on the text
// between the joiners around it, which holds no other joiner to lean on. An "a" goes first, which
// joins nothing, as the joiner cut off there did not, so that a piece may begin with a mark.
function badJoiners(label) {
  const points = [...label];
  const at = points.flatMap((c, i) => (JOINERS.has(c) ? [i] : []));
  return at.filter((_, k) => {
    const piece = `a${points.slice(k > 0 ? at[k - 1] + 1 : 0, k + 1 < at.length ? at[k + 1] : points.length).join('')}`;
    return !valid(piece, { checkBidi: false }) && valid(piece, { checkBidi: false, checkJoiners: false });
  });
}

// Whether the joiners a label fails on are all after its first joiner.
const onlyLaterJoinersBad = (label) => {
  const first = [...label].findIndex((c) => JOINERS.has(c));
  const bad = badJoiners(label);
  return bad.length > 0 && !bad.includes(first);
};

const accepted = ({ ours, theirs }) => ours === null && theirs !== null;
const sameAsWhatwgUrl = (d) => d.settledWithWhatwgUrl;

// Hosts made of one code point in the few positions where its data shows: alone (a mark may not
// start a label), after a letter (is it valid at all), before a mark of class 220 (its combining
// class), and on either side of a ZWNJ between Arabic letters (its joining type). Whether these
// part ways says that the two sides' Unicode data does.
function dataDiffers(domainText, nodeHost) {
  for (const c of new Set([...domainText].filter((ch) => ch.codePointAt(0) >= 0x80))) {
    for (const probe of [c, `a${c}`, `a${c}\u0316`, `\u0628${c}\u200c\u0628`, `\u0628\u200c${c}`]) {
      const node = nodeHost(probe);
      const reference = valid(probe) ? tr46.toASCII(probe, OPTIONS) : null;
      // The bidi rule and later joiners are causes of their own.
      if (node !== reference && !(node !== null && reference === null && valid(probe, { checkBidi: false }))) return true;
    }
  }
  return false;
}

const nodeHostOf = (text) => {
  try {
    return new URL(`https://${text}/`).hostname;
  } catch {
    return null;
  }
};
// The hosts' text as far as it is known: the labels, decoded, of each side that parsed.
const hostText = ({ ours, theirs }) =>
  [ours, theirs].filter((href) => href !== null).map((href) => labels(hostname(href)).join('.')).join('.');

export const KNOWN = [
  {
    reference: 'whatwg-url',
    cause: 'joiners judged together',
    reason: 'tr46 lets a ZWNJ lean on the context of an earlier ZWNJ after a virama; RFC 5892 A.1 is per ZWNJ',
    explains: (d) => accepted(d) && labels(hostname(d.theirs)).some((label) => badJoiners(label).length > 0),
  },
  {
    reference: 'node',
    cause: '"-" after "xn--"',
    reason: 'Node takes a "-" right after "xn--" for the Punycode delimiter; RFC 3492 reads it as a (bad) digit',
    explains: (d) => sameAsWhatwgUrl(d) && accepted(d) && hostname(d.theirs).split('.').some((label) => label.startsWith('xn---')),
  },
  {
    reference: 'node',
    cause: 'no bidi rule',
    reason: 'Node does not apply the bidi rule of RFC 5893 (CheckBidi)',
    explains: (d) => sameAsWhatwgUrl(d) && accepted(d) && valid(hostname(d.theirs), { checkBidi: false }) &&
      labels(hostname(d.theirs)).every((label) => badJoiners(label).length === 0),
  },
  {
    reference: 'node',
    cause: 'first joiner only',
    reason: 'Node checks only the first ZWJ or ZWNJ of a label against RFC 5892 (some of these labels break the bidi rule too)',
    explains: (d) => {
      if (!sameAsWhatwgUrl(d) || !accepted(d)) return false;
      const host = hostname(d.theirs);
      const bad = labels(host).filter((label) => badJoiners(label).length > 0);
      return bad.length > 0 && bad.every(onlyLaterJoinersBad) && valid(host, { checkBidi: false, checkJoiners: false });
    },
  },
  {
    reference: 'node',
    cause: 'Unicode data',
    reason: 'Node\'s IDNA data is older: marks that may start a label (U+1AC6), letters of Unicode 17 disallowed (U+1094C)',
    explains: (d) => sameAsWhatwgUrl(d) && dataDiffers(hostText(d), nodeHostOf),
  },
];
