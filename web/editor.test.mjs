// SPDX-License-Identifier: MIT
// The editor page in headless chromium, checked against the hanfont program:
// what the page composes and saves must be what hanfont composes and writes
// for the same font. HANFONT names the program, EDITOR the single-file page;
// EDITOR_SCREENSHOT (default: beside the page) where the screenshot goes.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {chromium} from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const hanfont = process.env.HANFONT ?? path.join(root, 'build/hanfont/hanfont');
const editor = process.env.EDITOR ?? path.join(root, 'build-web/hanfont-editor.html');
const screenshot = process.env.EDITOR_SCREENSHOT ?? path.join(path.dirname(editor), 'editor.png');
const sample = path.join(root, 'samples/unifont16.iyg');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'hanfont-editor-'));

// The layout as the README gives it: 32 bytes a cell, row r at 2r and 2r + 1.
const cellBytes = 32;
const firstVowelCell = 160;
const vowelSetCells = 22;
const firstSyllable = 0xac00;
const syllableCount = 11172;

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).stdout.trim();
    if (found) return found;
  }
  return '/usr/bin/chromium';
}

// Runs hanfont in the scratch folder; returns its standard error and status.
function run(...args) {
  const result = spawnSync(hanfont, args, {cwd: scratch, encoding: 'utf8'});
  return {status: result.status, stderr: result.stderr};
}
function runOk(...args) {
  const result = run(...args);
  assert.equal(result.status, 0, `hanfont ${args.join(' ')}: ${result.stderr}`);
}
const scratchFile = (name) => path.join(scratch, name);
const read = (name) => fs.readFileSync(scratchFile(name));

// The glyphs of a BDF font hanfont wrote: code point -> rows as 16-bit
// numbers, column 0 at bit 15.
function bdfGlyphs(name) {
  const glyphs = new Map();
  const lines = read(name).toString('latin1').split('\n');
  for (let i = 0; i < lines.length; ++i) {
    if (!lines[i].startsWith('ENCODING ')) continue;
    const codePoint = Number(lines[i].slice(9));
    while (lines[i] !== 'BITMAP') ++i;
    const rows = [];
    for (++i; lines[i] !== 'ENDCHAR'; ++i) {
      rows.push(parseInt(lines[i], 16) << (16 - 4 * lines[i].length));
    }
    while (rows.length < 16) rows.push(0);
    glyphs.set(codePoint, rows);
  }
  return glyphs;
}

const syllables = Array.from({length: syllableCount}, (_, i) => firstSyllable + i);

let browser;
before(async () => {
  browser = await chromium.launch({executablePath: chromiumPath(), args: ['--no-sandbox']});
});
after(async () => {
  await browser?.close();
  fs.rmSync(scratch, {recursive: true, force: true});
});

// A fresh page on the editor with the bundled sample, and the errors it
// reports on its console.
async function openEditor(t) {
  const page = await browser.newPage({viewport: {width: 1560, height: 1180}, acceptDownloads: true});
  const errors = [];
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(pathToFileURL(editor).href);
  await page.waitForSelector('body[data-ready]');
  t.diagnostic(`page shows the sample ${(await page.evaluate(() => hanfont.loadedAt)).toFixed(0)} ms after start`);
  return {page, errors};
}

const glyphsOf = (page, codePoints, reduced = false) =>
  page.evaluate(([points, fromReduction]) =>
    points.map((cp) => (fromReduction ? hanfont.reducedGlyph(cp) : hanfont.glyph(cp))), [codePoints, reduced]);
const saved = async (page, format) => Buffer.from(await page.evaluate((f) => Array.from(hanfont.save(f)), format));

test('editing a cell through the page composes, saves and undoes as hanfont does', async (t) => {
  const {page, errors} = await openEditor(t);
  await page.getByLabel('Open font').setInputFiles(sample);
  await page.getByText('unifont16.iyg (16x16)').waitFor();
  runOk('convert', sample, '--to', 'full', '-o', 'sample.fnt');
  const original = read('sample.fnt');
  assert.deepEqual(await saved(page, 'full'), original);

  // Vowel ㅏ of set 4 (after initials other than ㄱ and ㅋ, with a final):
  // the cell with the most syllables.
  const cell = firstVowelCell + 3 * vowelSetCells + 1;
  await page.click(`.cell[data-cell="${cell}"]`);
  const rows = await page.evaluate((i) => hanfont.cell(i), cell);
  const grid = await page.locator('#grid').boundingBox();
  const pitch = grid.width / 16;
  const at = (r, c) => [grid.x + (c + 0.5) * pitch, grid.y + (r + 0.5) * pitch];

  // A drag that sets row 0, columns 0-3 (blank in this cell), then a click
  // that clears the cell's first ink pixel.
  assert.equal(rows[0] & 0xf000, 0);
  await page.mouse.move(...at(0, 0));
  await page.mouse.down();
  await page.mouse.move(...at(0, 2), {steps: 4});
  await page.mouse.move(...at(0, 3), {steps: 2});
  await page.mouse.up();
  const inkRow = rows.findIndex((row) => row !== 0);
  const inkColumn = Math.clz32(rows[inkRow]) - 16;
  await page.mouse.click(...at(inkRow, inkColumn));
  const redraws = await page.evaluate(() => hanfont.redraws);
  assert.equal(redraws.length, 5); // four pixels dragged, one clicked
  t.diagnostic(`an edit redrew its cell and ${redraws[0].syllables} syllables in at most ` +
    `${Math.max(...redraws.map((redraw) => redraw.ms)).toFixed(2)} ms`);

  const edited = Buffer.from(original);
  edited[cell * cellBytes] |= 0xf0;
  edited[cell * cellBytes + 2 * inkRow + (inkColumn >> 3)] &= ~(0x80 >> (inkColumn & 7));
  fs.writeFileSync(scratchFile('unifont16.fnt'), edited);
  assert.deepEqual(await saved(page, 'full'), edited);
  runOk('convert', 'unifont16.fnt', '--to', 'iyagi', '-o', 'edited.iyg');
  assert.deepEqual(await saved(page, 'iyagi'), read('edited.iyg'));

  // Every syllable hanfont draws differently now is among those the page
  // shows beside the cell, and every glyph is composed as hanfont does.
  runOk('bdf', 'sample.fnt', '-o', 'sample.bdf');
  runOk('bdf', 'unifont16.fnt', '-o', 'edited.bdf');
  const before = bdfGlyphs('sample.bdf');
  const composed = bdfGlyphs('edited.bdf');
  const changed = syllables.filter((cp) => composed.get(cp).join() !== before.get(cp).join());
  const shown = await page.evaluate((i) => hanfont.syllablesOf(i), cell);
  assert.ok(changed.length > 100, `${changed.length} syllables changed`);
  assert.deepEqual(changed.filter((cp) => !shown.includes(cp)), []);
  const pageGlyphs = await glyphsOf(page, syllables);
  syllables.forEach((cp, i) => assert.deepEqual(pageGlyphs[i], composed.get(cp), `U+${cp.toString(16)}`));

  // BDF, OpenType bitmap and TrueType through the Save button, as hanfont
  // exports the font.
  const exports = [
    ['iyagi', [read('edited.iyg')]],
    ['bdf', [(runOk('bdf', 'unifont16.fnt', '-o', 'expected.bdf'), read('expected.bdf'))]],
    ['otb', [(runOk('otb', 'unifont16.fnt', '-o', 'expected.otb'), read('expected.otb'))]],
    ['ttf', [(runOk('ttf', 'unifont16.fnt', '-o', 'expected.ttf'), read('expected.ttf'))]],
  ];
  for (const [format, expected] of exports) {
    await page.selectOption('#format', format);
    const downloads = [];
    const listen = (download) => downloads.push(download);
    page.on('download', listen);
    await page.click('#save');
    while (downloads.length < expected.length) await page.waitForEvent('download');
    page.off('download', listen);
    for (const [k, download] of downloads.entries()) {
      const file = scratchFile(`downloaded-${download.suggestedFilename()}`);
      await download.saveAs(file);
      assert.deepEqual(fs.readFileSync(file), expected[k], `${format}: ${download.suggestedFilename()}`);
    }
  }

  // The text at 8x8, where merging leaves some syllables alike, for the
  // screenshot.
  await page.selectOption('#reduce-size', '8x8');
  await page.getByText(/^8x8: \d+ of 11172 syllables share/).waitFor();
  await page.screenshot({path: screenshot, fullPage: true});

  // Ctrl+Z undoes the click, then the drag; Ctrl+Shift+Z redoes both.
  await page.keyboard.press('Control+Z');
  await page.keyboard.press('Control+Z');
  assert.deepEqual(await saved(page, 'full'), original);
  assert.equal(await page.evaluate(() => hanfont.undo()), false);
  await page.keyboard.press('Control+Shift+Z');
  await page.keyboard.press('Control+Shift+Z');
  assert.deepEqual(await saved(page, 'full'), edited);
  assert.deepEqual(errors, []);
  await page.close();
});

test('cell tools: shift, copy and paste, undone through the API', async (t) => {
  const {page, errors} = await openEditor(t);
  const original = await saved(page, 'full');
  const cell = 1; // ㄱ of the first initial set
  const rows = await page.evaluate((i) => hanfont.cell(i), cell);
  await page.click(`.cell[data-cell="${cell}"]`);
  const cases = [
    ['#shift-right', rows.map((row) => row >> 1)],
    ['#shift-left', rows.map((row) => row & 0xfffe)], // the right shift lost column 15
    ['#shift-down', [0, ...rows.slice(0, 15)].map((row) => row & 0xfffe)],
    ['#shift-up', [...rows.slice(0, 15), 0].map((row) => row & 0xfffe)],
  ];
  for (const [button, expected] of cases) {
    await page.click(button);
    assert.deepEqual(await page.evaluate((i) => hanfont.cell(i), cell), expected, button);
  }
  await page.click('#copy');
  await page.click('.cell[data-cell="300"]');
  await page.click('#paste');
  assert.deepEqual(await page.evaluate(() => hanfont.cell(300)), cases.at(-1)[1]);
  for (let step = 0; step < cases.length + 1; ++step) assert.equal(await page.evaluate(() => hanfont.undo()), true);
  assert.deepEqual(await saved(page, 'full'), original);

  await page.click('#new');
  assert.deepEqual(await saved(page, 'full'), Buffer.alloc(11520));
  assert.equal(await page.evaluate(() => hanfont.undo()), false);
  assert.deepEqual(errors, []);
  await page.close();
});

test('fonts the page refuses, with hanfont words', async (t) => {
  const {page, errors} = await openEditor(t);
  runOk('reduce', sample, '10x12', '--method', 'decimate', '-o', 'small.fnt');
  fs.writeFileSync(scratchFile('short.fnt'), Buffer.alloc(100));
  fs.writeFileSync(scratchFile('header.iyg'), Buffer.concat([Buffer.from('KSR (c) Kheun Sa Ram font header'),
    Buffer.alloc(1000)]));
  // name, size given, hanfont's command that reads the same file with that size
  const cases = [
    ['short.fnt', '', ['convert', 'short.fnt', '--to', 'iyagi', '-o', 'out.iyg']],
    ['header.iyg', '', ['convert', 'header.iyg', '--to', 'full', '-o', 'out.fnt']],
    ['small.fnt', '8x12', ['convert', 'small.fnt', '--size', '8x12', '--to', 'reduced', '-o', 'out.fnt']],
    ['small.fnt', '17x12', ['convert', 'small.fnt', '--size', '17x12', '--to', 'reduced', '-o', 'out.fnt']],
  ];
  for (const [name, size, command] of cases) {
    const expected = run(...command);
    assert.equal(expected.status, 1, name);
    const message = await page.evaluate(([bytes, s, n]) => {
      try {
        hanfont.open(new Uint8Array(bytes), s, n);
        return null;
      } catch (error) {
        return error.message;
      }
    }, [Array.from(read(name)), size, name]);
    // A usage error is followed by the usage, which the page leaves out.
    assert.equal(`hanfont: ${message}`, expected.stderr.split('\n')[0], `${name} ${size}`);
  }
  // Through the file input the message shows in the page, and the font stays.
  await page.getByLabel('Open font').setInputFiles(scratchFile('short.fnt'));
  await page.waitForFunction(() => document.getElementById('error').textContent !== '');
  const shown = await page.locator('#error').textContent();
  assert.equal(`hanfont: ${shown}\n`, run(...cases[0][2]).stderr);
  assert.equal(await page.evaluate(() => hanfont.size().width), 16);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a reduced font opened with its size, and every format round trip', async (t) => {
  const {page, errors} = await openEditor(t);
  runOk('reduce', sample, '10x12', '--method', 'decimate', '-o', 'small.fnt');
  runOk('bdf', 'small.fnt', '--size', '10x12', '-o', 'small.bdf');
  // Dropped on the page, with its size given.
  await page.fill('#open-size', '10x12');
  const dropped = await page.evaluateHandle(([bytes, name]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name));
    return transfer;
  }, [Array.from(read('small.fnt')), 'small.fnt']);
  await page.dispatchEvent('#sheet', 'drop', {dataTransfer: dropped});
  await page.getByText('small.fnt (10x12)').waitFor();
  assert.deepEqual(await saved(page, 'reduced'), read('small.fnt'));
  assert.deepEqual(await saved(page, 'bdf'), read('small.bdf'));
  const expected = bdfGlyphs('small.bdf');
  const glyphs = await glyphsOf(page, syllables);
  syllables.forEach((cp, i) => assert.deepEqual(glyphs[i], expected.get(cp), `U+${cp.toString(16)}`));
  // Formats that cannot hold 10x12 cells are refused as hanfont convert
  // refuses them (the first line it prints).
  for (const format of ['full', 'iyagi']) {
    const refused = await page.evaluate((f) => {
      try {
        hanfont.save(f);
        return null;
      } catch (error) {
        return error.message;
      }
    }, format);
    const expected = run('convert', 'small.fnt', '--size', '10x12', '--to', format, '-o', 'refused.fnt');
    assert.equal(expected.status, 1);
    // The page has no output file yet to name.
    assert.equal(`hanfont: ${refused}`, expected.stderr.split('\n')[0].replace(/: refused\.fnt$/, ''), format);
  }

  // Each format the page writes reads back to the same cells.
  const roundTrips = [['reduced', '10x12', read('small.fnt')]];
  runOk('convert', sample, '--to', 'full', '-o', 'sample.fnt');
  roundTrips.push(['full', '', read('sample.fnt')], ['iyagi', '', read('sample.fnt')]);
  // The size may also be given as the width and height.
  const asObject = await page.evaluate((bytes) => {
    hanfont.open(new Uint8Array(bytes), {width: 10, height: 12}, 'z');
    return hanfont.size();
  }, Array.from(read('small.fnt')));
  assert.deepEqual(asObject, {width: 10, height: 12});
  for (const [format, size, cells] of roundTrips) {
    const source = format === 'reduced' ? read('small.fnt') : read('sample.fnt');
    const back = await page.evaluate(([bytes, s, f]) => {
      hanfont.open(new Uint8Array(bytes), s, 'x');
      const written = hanfont.save(f);
      hanfont.open(written, s, 'y');
      return Array.from(hanfont.save(s ? 'reduced' : 'full'));
    }, [Array.from(source), size, format]);
    assert.deepEqual(Buffer.from(back), cells, format);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('the reduction in the page is hanfont reduce', async (t) => {
  const {page, errors} = await openEditor(t);
  for (const [size, method] of [['10x12', 'merge'], ['8x14', 'decimate']]) {
    const name = `reduced-${size}-${method}.fnt`;
    const report = execFileSync(hanfont, ['reduce', sample, size, '--method', method, '-o', name, '--report'],
      {cwd: scratch, encoding: 'utf8'});
    runOk('bdf', name, '--size', size, '-o', `${name}.bdf`);
    const [width, height] = size.split('x').map(Number);
    const [figures, glyphs] = await page.evaluate(([w, h, m, points]) => {
      hanfont.reduce(w, h, m);
      return [hanfont.reduction(), points.map(hanfont.reducedGlyph)];
    }, [width, height, method === 'merge' ? 0 : 1, syllables]);
    assert.equal(`${figures.width}x${figures.height}`, size);
    assert.match(report, new RegExp(`shared glyphs: ${figures.sharedGlyphs} of 11172`));
    // The close pairs hanfont lists, closest first.
    const listed = report.split('\n').filter((line) => line.startsWith('  ') && line.includes(' differ in '));
    assert.deepEqual(figures.closePairs.slice(0, listed.length), listed.map((line) => line.trim()));
    assert.match(report, new RegExp(`close pairs: ${figures.closePairs.length}\\b`));
    const expected = bdfGlyphs(`${name}.bdf`);
    syllables.forEach((cp, i) => assert.deepEqual(glyphs[i], expected.get(cp), `${size} U+${cp.toString(16)}`));
  }

  // A size and method chosen in the page, then an edit: after a pause the
  // worker searches the edited font, as hanfont reduce does.
  for (const [size, method] of [['8x14', 'decimate'], ['10x12', 'merge']]) {
    await page.selectOption('#reduce-size', size);
    await page.selectOption('#reduce-method', {label: method});
    const edited = await page.evaluate(() => {
      // ㄱ of the first initial set, as in 가: its last row and column,
      // which every reduction keeps.
      const rows = hanfont.cell(1);
      rows[15] ^= 0x0001;
      hanfont.setCell(1, rows);
      return Array.from(hanfont.save('full'));
    });
    const name = `edited-${size}`;
    fs.writeFileSync(scratchFile(`${name}.fnt`), Buffer.from(edited));
    const report = execFileSync(hanfont, ['reduce', `${name}.fnt`, size, '--method', method, '-o', `${name}-r.fnt`,
      '--report'], {cwd: scratch, encoding: 'utf8'});
    runOk('bdf', `${name}-r.fnt`, '--size', size, '-o', `${name}.bdf`);
    const expected = bdfGlyphs(`${name}.bdf`);
    await page.waitForFunction(() => !hanfont.searching, null, {timeout: 20000});
    const [figures, glyphs] = await page.evaluate((points) => [hanfont.reduction(), points.map(hanfont.reducedGlyph)],
      syllables);
    assert.equal(`${figures.width}x${figures.height}`, size);
    assert.match(report, new RegExp(`shared glyphs: ${figures.sharedGlyphs} of 11172`));
    syllables.forEach((cp, i) => assert.deepEqual(glyphs[i], expected.get(cp), `edited ${size} U+${cp.toString(16)}`));
    assert.match(await page.locator('#reduce-figures').textContent(),
      new RegExp(`^${size}: ${figures.sharedGlyphs} of 11172 syllables share`));
  }
  assert.deepEqual(errors, []);
  await page.close();
});
