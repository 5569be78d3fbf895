// One line of medians from Lighthouse's JSON reports: node summary.mjs SITE SERVER REPORT...
import fs from 'node:fs';

const [name, mode, ...files] = process.argv.slice(2);
const runs = files.map((f) => {
  try {
    return JSON.parse(fs.readFileSync(f, 'utf8'));
  } catch {
    return null;
  }
}).filter((r) => r && r.categories && r.categories.performance && r.categories.performance.score !== null);
const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length ? s[(s.length - 1) >> 1] : NaN;
};
const score = (k) => String(Math.round(100 * median(runs.map((r) => r.categories[k].score)))).padStart(5);
const value = (k, digits = 0) => median(runs.map((r) => r.audits[k].numericValue)).toFixed(digits);
console.log([name.padEnd(7), mode.padEnd(7), score('performance'), score('accessibility'),
  score('best-practices'), value('first-contentful-paint').padStart(9),
  value('largest-contentful-paint').padStart(9), value('total-blocking-time').padStart(7),
  value('cumulative-layout-shift', 3).padStart(7)].join(' ') + `   (${runs.length} runs)`);
