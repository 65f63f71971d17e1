// lib/url against ada (the URL parser of Node.js) in one node process, on the same inputs.
//   node bench/url_ada/compare.js build/default/node/url_ada.node [--rounds 15] [--only SET]
//
// Per input set, two figures, each the median over the rounds of the round's own ratio
// (our time / ada's time: below 1 is faster), with the lowest and highest round:
// - native loop (the headline): parse + href of every input, many times, inside one native call,
//   for each parser in turn: no JavaScript between the parsers and the inputs;
// - per call from JavaScript: `addon.href(x)` against `new URL(x).href` in a JavaScript loop, one
//   crossing per input on both sides (strings converted in and out of JavaScript).
'use strict';

const os = require('os');
const path = require('path');

const args = process.argv.slice(2);
if (args.length < 1) {
  console.error('usage: node compare.js URL_ADA_ADDON [--rounds N] [--only realistic|ascii-labels|query|path]');
  process.exit(2);
}
const addon = require(path.resolve(args[0]));
const roundsAt = args.indexOf('--rounds');
const rounds = roundsAt >= 0 ? Number(args[roundsAt + 1]) : 15;
const onlyAt = args.indexOf('--only');
const only = onlyAt >= 0 ? args[onlyAt + 1] : null;

const sets = [
  ['realistic', 'realistic addresses'],
  ['ascii-labels', 'a host of many ASCII labels (64 KB)'],
  ['query', 'a 1 MB query'],
  ['path', 'a 1 MB path'],
  ['long-labels-1k', 'hosts of a long non-ASCII label (1 KB; 6 scripts)'],
  ['long-labels-4k', 'hosts of a long non-ASCII label (4 KB; 6 scripts)'],
  ['long-labels-16k', 'hosts of a long non-ASCII label (16 KB; 6 scripts)'],
];
const minimumNs = 20e6; // each side of a round runs at least this long

function summary(ratios) {
  const sorted = [...ratios].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  return `${median.toFixed(2)} [${sorted[0].toFixed(2)}–${sorted[sorted.length - 1].toFixed(2)}]`;
}

function nativeRatios(name) {
  let [ours, ada] = addon.round(name, 1);
  const times = Math.max(1, Math.ceil(minimumNs / Math.max(1, Math.min(ours, ada))));
  addon.round(name, times); // warm-up
  const ratios = [];
  for (let r = 0; r < rounds; r++) {
    [ours, ada] = addon.round(name, times);
    ratios.push(ours / ada);
  }
  return ratios;
}

let sink = 0;
function timeJs(inputs, times, parse) {
  const start = process.hrtime.bigint();
  for (let t = 0; t < times; t++) {
    for (const input of inputs) sink += parse(input).length;
  }
  return Number(process.hrtime.bigint() - start);
}

function jsRatios(inputs) {
  const ours = (x) => addon.href(x);
  const ada = (x) => new URL(x).href;
  const once = Math.min(timeJs(inputs, 1, ours), timeJs(inputs, 1, ada));
  const times = Math.max(1, Math.ceil(minimumNs / Math.max(1, once)));
  timeJs(inputs, times, ours);
  timeJs(inputs, times, ada);
  const ratios = [];
  for (let r = 0; r < rounds; r++) {
    let a;
    let b;
    if (r % 2 === 0) {
      a = timeJs(inputs, times, ours);
      b = timeJs(inputs, times, ada);
    } else {
      b = timeJs(inputs, times, ada);
      a = timeJs(inputs, times, ours);
    }
    ratios.push(a / b);
  }
  return ratios;
}

console.log(`URL parse + href, lib/url against ada ${process.versions.ada} (Node.js ${process.versions.node}), ` +
            `in one process: our time / ada's, median of ${rounds} paired rounds [lowest–highest]`);
const load = () => os.loadavg().map((x) => x.toFixed(1)).join(' ');
console.log(`${os.cpus().length} CPUs (${os.cpus()[0].model}), load average ${load()}; ${addon.malloc}`);
console.log('| inputs | native loop (headline) | per call from JavaScript |');
console.log('|---|---|---|');
for (const [name, label] of sets) {
  if (only && name !== only) continue;
  const inputs = addon.inputs(name);
  const differences = addon.check(name);
  const note = differences ? ` (${differences} serialised differently)` : '';
  const title = name === 'realistic' ? `${label} (${inputs.length})` : label;
  console.log(`| ${title}${note} | ${summary(nativeRatios(name))} | ${summary(jsRatios(inputs))} |`);
}
console.log(`load average afterwards ${load()}`);
if (sink === 0) console.log('');
