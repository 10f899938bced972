// SPDX-License-Identifier: MIT
// The editor page in headless chromium: how soon it shows the sample, how
// long an edit of the cell with the most syllables takes to redraw them, and
// the size of the single-file page. Usage: node bench/web.mjs PAGE.html
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const {chromium} = await import(pathToFileURL(path.join(root, 'web/node_modules/playwright-core/index.mjs')).href);
const page = process.argv[2];
const edits = 40;
const loads = 5;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const line = (name, value, unit, aim) => console.log(`${name.padEnd(34)} ${value.padStart(8)} ${unit}   (aim: ${aim})`);

const browser = await chromium.launch({executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox']});
const tab = await browser.newPage({viewport: {width: 1560, height: 1180}});
const loaded = [];
for (let n = 0; n < loads; ++n) {
  await tab.goto(pathToFileURL(page).href);
  await tab.waitForSelector('body[data-ready]');
  loaded.push(await tab.evaluate(() => hanfont.loadedAt));
}
// Vowel ㅏ of set 4 makes 459 syllables; each edit toggles one pixel.
const cell = 160 + 3 * 22 + 1;
const redraws = await tab.evaluate(([i, count]) => {
  hanfont.select(i);
  for (let n = 0; n < count; ++n) {
    const rows = hanfont.cell(i);
    rows[n % 16] ^= 0x8000 >> (n % 7);
    hanfont.setCell(i, rows);
  }
  return hanfont.redraws;
}, [cell, edits]);
await browser.close();

const times = redraws.map((redraw) => redraw.ms);
line('editor: shows the sample, median', median(loaded).toFixed(0), 'ms', 'under 1000 ms');
line(`editor: edit, ${redraws[0].syllables} syllables, median`, median(times).toFixed(1), 'ms', 'under 16 ms');
line('editor: edit, slowest', Math.max(...times).toFixed(1), 'ms', 'under 16 ms');
line('editor: single-file page', (fs.statSync(page).size / 1024).toFixed(0), 'KB', 'under 1024 KB');
