// The tests' outside view of the program (testing/program_view.h), read from that header so that
// the scripts that work the page in JavaScript (bench.js, scripts/page-screenshot.sh) use the one
// layout the C++ tests use: its int constants and its control regions, by their header's names.
'use strict';

const fs = require('fs');
const path = require('path');

const HEADER = path.join(__dirname, '..', 'program_view.h');
const INT = /^inline constexpr int (\w+) = ([^;]+);/;
const REGION = /^inline constexpr Region (\w+)\{([^}]*)\};/;

// The value of a sum of whole numbers and constants read before it ("WIDTH - 10").
function valueOf(expression, ints) {
  const terms = expression.replace(/\s+/g, '').split(/(?=[+-])/);
  return terms.reduce((sum, term) => {
    const sign = term.startsWith('-') ? -1 : 1;
    const bare = term.replace(/^[+-]/, '');
    const value = /^\d+$/.test(bare) ? Number(bare) : ints[bare];
    if (value === undefined) throw new Error(`${HEADER}: cannot read "${expression}"`);
    return sum + sign * value;
  }, 0);
}

function readView() {
  const ints = {};
  const regions = {};
  for (const line of fs.readFileSync(HEADER, 'utf8').split('\n')) {
    let found = INT.exec(line);
    if (found) ints[found[1]] = valueOf(found[2], ints);
    found = REGION.exec(line);
    if (found) {
      const [left, right, top, bottom] = found[2].split(',').map((v) => valueOf(v, ints));
      regions[found[1]] = { left, right, top, bottom };
    }
  }
  return { ...ints, ...regions };
}

const view = readView();
for (const name of ['WIDTH', 'HEIGHT', 'FIGURE_ROWS', 'GO_REGION']) {
  if (view[name] === undefined) throw new Error(`${HEADER} has no ${name}`);
}

// Where a user clicks a control (program_view.h's Middle), and the pixel just inside the
// top-left corner of the box painted for it (InsideCorner of its BoxOf).
const middle = (r) => ({ x: Math.floor((r.left + r.right) / 2), y: Math.floor((r.top + r.bottom) / 2) });
const insideCorner = (r) => ({ x: r.left + 1, y: r.top + 1 });

module.exports = { ...view, middle, insideCorner };
