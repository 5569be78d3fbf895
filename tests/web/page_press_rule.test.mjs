// Unit tests of when a press on an option button answers (page/press_rule.js):
// node --test tests/web/*.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pressAge, pressOutcome } from '../../page/press_rule.js';

const RECT = { left: 100, top: 200, right: 300, bottom: 260 };
const press = { answerable: true, question: 4, scroll: '0,0,0,0' };
const now = { question: 4, shown: true, scroll: '0,0,0,0', rect: RECT, x: 150, y: 230 };

test('a press answers when it ends on its option, on its question, with the page where it was', () => {
  const cases = [
    // what, press, now, outcome
    ['lifted on the option', press, now, 'answer'],
    ['lifted on the option\'s edge', press, { ...now, x: 300, y: 260 }, 'answer'],
    ['lifted beside the option', press, { ...now, x: 301 }, 'let-go'],
    ['lifted above the option', press, { ...now, y: 199 }, 'let-go'],
    ['begun while no question could be answered', { ...press, answerable: false }, now, 'none'],
    ['begun on the question before', press, { ...now, question: 5 }, 'none'],
    ['the options gone by its end', press, { ...now, shown: false }, 'none'],
    ['the page scrolled meanwhile', press, { ...now, scroll: '0,40,40,0' }, 'none'],
    ['its button gone', press, { ...now, rect: null }, 'none'],
  ];
  for (const [what, p, n, outcome] of cases) assert.equal(pressOutcome(p, n), outcome, what);
});

test('a press\'s age in whole ms from when it began', () => {
  const cases = [
    // since, now, age
    [1000, 1250.4, 250],
    [1000, 1000.6, 1],
    [1200, 1000, 0],
    [undefined, 1000, 0],
  ];
  for (const [since, at, age] of cases) assert.equal(pressAge(since, at), age, `${since} to ${at}`);
});
