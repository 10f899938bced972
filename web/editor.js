// SPDX-License-Identifier: MIT
// The editor's interface. Every rule of the font (its cells, how syllables
// compose, its files, its reduction) is the C++ library's, reached through
// the hf_* functions; this file draws, listens and keeps the undo history.
'use strict';

(async () => {
  const wasm = await HanfontModule();
  const side = 16; // rows a glyph crosses the interface with
  const groupNames = ['초성', '중성', '종성'];
  const $ = (id) => document.getElementById(id);

  // Buffers in the module's memory, made once.
  const syllableCount = wasm._hf_syllable_count();
  const rowsAt = wasm._malloc(side * 2);
  const codesAt = wasm._malloc(syllableCount * 4);
  const glyphsAt = wasm._malloc(syllableCount * side * 2);

  function withString(text, job) {
    const length = wasm.lengthBytesUTF8(text) + 1;
    const at = wasm._malloc(length);
    wasm.stringToUTF8(text, at, length);
    try {
      return job(at);
    } finally {
      wasm._free(at);
    }
  }
  function failure() {
    return new Error(wasm.UTF8ToString(wasm._hf_error()));
  }
  function readRows(at) {
    return Array.from(wasm.HEAPU16.subarray(at / 2, at / 2 + side));
  }
  function codes(count) {
    return Array.from(wasm.HEAPU32.subarray(codesAt / 4, codesAt / 4 + count));
  }

  // The layout as the library tells it: each cell's group, set and jamo.
  const cellCount = wasm._hf_cell_count();
  const cells = [];
  for (let i = 0; i < cellCount; ++i) {
    cells.push({
      group: wasm._hf_cell_group(i),
      set: wasm._hf_cell_set(i),
      letter: String.fromCodePoint(...codes(wasm._hf_cell_letter(i, codesAt))),
    });
  }
  const cellName = (i) =>
    `${groupNames[cells[i].group]} ${cells[i].set + 1} ${cells[i].letter || '(fill)'} · cell ${i}`;

  // Undo history of cell changes: {cell, before, after}.
  let undoList = [];
  let redoList = [];
  let selected = 0;
  let clipboard = null;

  const api = {
    // size: "WxH", {width, height}, or nothing for a 16x16 or IYAGI font.
    open(bytes, size = '', name = 'font') {
      const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
      if (size && typeof size === 'object') size = `${size.width}x${size.height}`;
      const at = wasm._malloc(Math.max(1, data.length));
      wasm.HEAPU8.set(data, at);
      const ok = withString(size, (sizeAt) => withString(name, (nameAt) =>
        wasm._hf_open(at, data.length, sizeAt, nameAt)));
      wasm._free(at);
      if (!ok) throw failure();
      opened();
    },
    newFont() {
      wasm._hf_new();
      opened();
    },
    size() {
      return {width: wasm._hf_width(), height: wasm._hf_height()};
    },
    cell(i) {
      if (!wasm._hf_cell(i, rowsAt)) throw failure();
      return readRows(rowsAt);
    },
    setCell(i, rows) {
      const before = api.cell(i);
      change(i, rows);
      undoList.push({cell: i, before, after: api.cell(i)});
      redoList = [];
    },
    glyph(codePoint) {
      wasm._hf_glyph(codePoint, rowsAt);
      return readRows(rowsAt);
    },
    // The syllables composed with cell i.
    syllablesOf(i) {
      return codes(wasm._hf_syllables_of(i, codesAt));
    },
    save(format) {
      const length = withString(format, (at) => wasm._hf_save(at));
      if (length < 0) throw failure();
      const start = wasm._hf_saved_data();
      return wasm.HEAPU8.slice(start, start + length);
    },
    undo() {
      return replay(undoList, redoList, 'before');
    },
    redo() {
      return replay(redoList, undoList, 'after');
    },
    select(i) {
      selected = i;
      drawSelection();
    },
    // Reduces the font (method 0 merge, 1 decimate) and draws the text so.
    reduce(width, height, method) {
      clearTimeout(reduceTimer);
      ++searchId; // no answer of the worker replaces this reduction
      api.searching = false;
      if (!wasm._hf_reduce(width, height, method)) throw failure();
      runsOutdated = false;
      drawReduced();
    },
    // The last reduction's glyph of a code point, and its figures.
    reducedGlyph(codePoint) {
      wasm._hf_reduced_glyph(codePoint, rowsAt);
      return readRows(rowsAt);
    },
    reduction() {
      return {
        width: wasm._hf_reduced_width(),
        height: wasm._hf_reduced_height(),
        sharedGlyphs: wasm._hf_reduced_shared(),
        decimationSharedGlyphs: wasm._hf_decimation_shared(),
        fellBack: wasm._hf_reduced_fell_back() === 1,
        closePairs: Array.from({length: wasm._hf_close_pairs()}, (_, i) => wasm.UTF8ToString(wasm._hf_close_pair(i))),
      };
    },
    // Whether a reduction of the font as it is now is still to come.
    searching: false,
    // How long each edit since the font was opened took to redraw, in
    // milliseconds, and how many syllables it redrew.
    redraws: [],
    loadedAt: null,
  };
  window.hanfont = api;

  // Moves the last step of one history to the other, giving its cell the
  // rows from before or after it.
  function replay(from, to, rows) {
    const step = from.pop();
    if (!step) return false;
    change(step.cell, step[rows]);
    to.push(step);
    return true;
  }

  // ---- drawing -----------------------------------------------------------

  // Glyphs are drawn one image pixel a font pixel; style sheets enlarge them.
  const inkPixel = 0xff111111; // ABGR in memory order of the image's bytes
  const paperPixel = 0xffffffff;
  const outsidePixel = 0xffcccccc;
  const markedPixel = 0xffbbbbff;

  // Fills an image (its pixels as 32-bit words) with paper, and draws rows
  // at x, y clipped to width x height.
  function blit(image, pixels, rows, x, y, width, height) {
    for (let r = 0; r < height; ++r) {
      const row = rows[r];
      if (!row) continue;
      const start = (y + r) * image.width + x;
      for (let c = 0; c < width; ++c) {
        if (row & (0x8000 >> c)) pixels[start + c] = inkPixel;
      }
    }
  }
  function newImage(context, width, height, background = paperPixel) {
    const image = context.createImageData(width, height);
    const pixels = new Uint32Array(image.data.buffer);
    pixels.fill(background);
    return {image, pixels};
  }
  // Sets a canvas's size in image pixels and, scale times that, on screen.
  function sizeCanvas(canvas, width, height, scale) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    canvas.style.width = `${width * scale}px`;
    canvas.style.height = `${height * scale}px`;
  }

  const sheet = $('sheet');
  const cellCanvases = [];
  function buildSheet() {
    sheet.textContent = '';
    let row = null;
    for (let i = 0; i < cellCount; ++i) {
      if (i === 0 || cells[i].set !== cells[i - 1].set || cells[i].group !== cells[i - 1].group) {
        row = document.createElement('div');
        row.className = 'set';
        const label = document.createElement('span');
        label.className = 'set-name';
        label.textContent = `${groupNames[cells[i].group]} ${cells[i].set + 1}`;
        row.append(label);
        sheet.append(row);
      }
      const box = document.createElement('button');
      box.className = 'cell';
      box.title = cellName(i);
      box.dataset.cell = i;
      const canvas = document.createElement('canvas');
      canvas.width = side;
      canvas.height = side;
      const letter = document.createElement('span');
      letter.textContent = cells[i].letter;
      box.append(canvas, letter);
      box.addEventListener('click', () => api.select(i));
      row.append(box);
      cellCanvases.push(canvas);
    }
  }
  function drawSheetCell(i) {
    const context = cellCanvases[i].getContext('2d');
    const {width, height} = api.size();
    const {image, pixels} = newImage(context, side, side, outsidePixel);
    for (let r = 0; r < height; ++r) pixels.fill(paperPixel, r * side, r * side + width);
    blit(image, pixels, api.cell(i), 0, 0, width, height);
    context.putImageData(image, 0, 0);
  }

  const grid = $('grid');
  const gridScale = grid.width / side;
  function drawGrid() {
    const context = grid.getContext('2d');
    const {width, height} = api.size();
    context.fillStyle = '#ccc';
    context.fillRect(0, 0, grid.width, grid.height);
    context.fillStyle = '#fff';
    context.fillRect(0, 0, width * gridScale, height * gridScale);
    const rows = api.cell(selected);
    context.fillStyle = '#111';
    for (let r = 0; r < height; ++r) {
      for (let c = 0; c < width; ++c) {
        if (rows[r] & (0x8000 >> c)) context.fillRect(c * gridScale, r * gridScale, gridScale, gridScale);
      }
    }
    context.strokeStyle = '#bbb';
    context.beginPath();
    for (let k = 0; k <= side; ++k) {
      context.moveTo(k * gridScale + 0.5, 0);
      context.lineTo(k * gridScale + 0.5, grid.height);
      context.moveTo(0, k * gridScale + 0.5);
      context.lineTo(grid.width, k * gridScale + 0.5);
    }
    context.stroke();
  }

  // Every syllable the selected cell makes, 2x, as many a row as fit.
  const syllableCanvas = $('syllables');
  const syllableScale = 2;
  const syllableGap = 2;
  let shownSyllables = [];
  function drawSyllables() {
    shownSyllables = api.syllablesOf(selected);
    $('syllables-title').textContent = `Syllables of this cell: ${shownSyllables.length}`;
    const {width, height} = api.size();
    const pitch = side + syllableGap;
    const across = Math.max(1, Math.floor(syllableCanvas.parentElement.clientWidth / (pitch * syllableScale)));
    const lines = Math.max(1, Math.ceil(shownSyllables.length / across));
    sizeCanvas(syllableCanvas, across * pitch, lines * pitch, syllableScale);
    const context = syllableCanvas.getContext('2d');
    const {image, pixels} = newImage(context, across * pitch, lines * pitch);
    wasm._hf_glyphs(codesAt, shownSyllables.length, glyphsAt);
    const all = wasm.HEAPU16.subarray(glyphsAt / 2, glyphsAt / 2 + shownSyllables.length * side);
    for (let n = 0; n < shownSyllables.length; ++n) {
      const rows = all.subarray(n * side, n * side + side);
      blit(image, pixels, rows, (n % across) * pitch + 1, Math.floor(n / across) * pitch + 1, width, height);
    }
    context.putImageData(image, 0, 0);
  }

  const lineScale = 3;

  // A line of glyphs, each as wide as the font's cell (glyphOf gives rows),
  // on two canvases: at 1x and enlarged; marked code points shaded.
  function drawLine(canvases, points, glyphOf, width, height, marked = new Set()) {
    const lineWidth = Math.max(1, points.length * width);
    const context = canvases[0].getContext('2d');
    const {image, pixels} = newImage(context, lineWidth, height);
    points.forEach((cp, n) => {
      if (marked.has(cp)) {
        for (let r = 0; r < height; ++r) pixels.fill(markedPixel, r * lineWidth + n * width, r * lineWidth + n * width + width);
      }
      blit(image, pixels, glyphOf(cp), n * width, 0, width, height);
    });
    canvases.forEach((canvas, k) => {
      sizeCanvas(canvas, lineWidth, height, k === 0 ? 1 : lineScale);
      canvas.getContext('2d').putImageData(image, 0, 0);
    });
  }
  function textPoints() {
    const text = $('text').value;
    const count = withString(text.slice(0, syllableCount), (at) => wasm._hf_decode(at, codesAt));
    return count < 0 ? [] : codes(count);
  }
  function drawText() {
    const points = textPoints();
    const {width, height} = api.size();
    drawLine([$('text-1x'), $('text-big')], points, api.glyph, width, height);
  }

  // The merge search takes longer than a frame, so it runs in a worker: a
  // second instance of the module, made from the module's own source so that
  // the page stays one file. A pause in editing first applies the runs found
  // last to the font as it is, then searches anew; the newest answer wins.
  function searcherMain() {
    const ready = HanfontModule();
    onmessage = async ({data}) => {
      const wasm = await ready;
      const {id, font, width, height, method} = data;
      const at = wasm._malloc(font.length);
      const none = wasm._malloc(1);
      wasm.HEAPU8.set(font, at);
      wasm.HEAPU8[none] = 0;
      const ok = wasm._hf_open(at, font.length, none, none) && wasm._hf_reduce(width, height, method);
      wasm._free(at);
      wasm._free(none);
      if (!ok) {
        postMessage({id, error: wasm.UTF8ToString(wasm._hf_error())});
        return;
      }
      const out = wasm._malloc(wasm._hf_plan_numbers() * 4);
      const plan = Array.from(wasm.HEAP32.subarray(out / 4, out / 4 + wasm._hf_plan(out)));
      wasm._free(out);
      postMessage({id, plan});
    };
  }
  const searcher = new Worker(URL.createObjectURL(new Blob(
    [`var _scriptDir;\nvar HanfontModule = ${HanfontModule.toString()};\n(${searcherMain.toString()})();\n`],
    {type: 'text/javascript'})));
  let searchId = 0;
  let editedSinceSearch = false;
  let runsOutdated = false;
  let reduceTimer = null;
  searcher.onerror = (event) => showError(new Error(event.message));
  searcher.onmessage = ({data}) => {
    if (data.id !== searchId) return; // a newer search is on its way
    api.searching = false;
    if (data.error) return showError(new Error(data.error));
    const at = wasm._malloc(data.plan.length * 4);
    wasm.HEAP32.set(data.plan, at / 4);
    const ok = wasm._hf_use_plan(at, data.plan.length);
    wasm._free(at);
    if (!ok) return showError(failure());
    runsOutdated = editedSinceSearch;
    drawReduced();
  };
  function search() {
    clearTimeout(reduceTimer);
    const {width, height} = api.size();
    if (width !== side || height !== side) {
      ++searchId;
      api.searching = false;
      drawReduced();
      $('reduce-figures').textContent = 'Only a 16x16 font is reduced here.';
      return;
    }
    const [w, h] = $('reduce-size').value.split('x').map(Number);
    api.searching = true;
    editedSinceSearch = false;
    searcher.postMessage({id: ++searchId, font: api.save('full'), width: w, height: h,
      method: Number($('reduce-method').value)});
  }
  function scheduleSearch() {
    clearTimeout(reduceTimer);
    editedSinceSearch = true;
    api.searching = true;
    reduceTimer = setTimeout(() => {
      if (!wasm._hf_reapply()) return showError(failure());
      runsOutdated = true;
      drawReduced();
      search();
    }, 300);
  }
  function drawReduced() {
    const points = textPoints();
    const {width, height, sharedGlyphs, decimationSharedGlyphs, fellBack, closePairs} = api.reduction();
    if (width === 0) { // this font has no reduction
      for (const id of ['reduced-1x', 'reduced-big']) $(id).width = 0;
      $('shared').textContent = '';
      $('close-pairs').textContent = '';
      return;
    }
    const sharing = (cp) => codes(wasm._hf_sharing(cp, codesAt));
    const shared = new Set(points.filter((cp) => sharing(cp).length > 0));
    drawLine([$('reduced-1x'), $('reduced-big')], points, api.reducedGlyph, width, height, shared);
    $('reduce-figures').textContent = `${width}x${height}: ${sharedGlyphs} of ${syllableCount} ` +
      `syllables share their glyph with another (decimation: ${decimationSharedGlyphs})` +
      (fellBack ? ' (merging shared more: decimated)' : '') +
      (runsOutdated ? '; searching runs for the last edits…' : '');
    $('close-pairs').textContent = `close pairs of cells: ${closePairs.length}` +
      (closePairs.length ? ` — ${closePairs.slice(0, 8).join('; ')}${closePairs.length > 8 ? '; …' : ''}` : '');
    const list = $('shared');
    list.textContent = '';
    for (const cp of shared) {
      const item = document.createElement('li');
      item.textContent = `${String.fromCodePoint(cp)} looks like ` +
        sharing(cp).slice(0, 12).map((other) => String.fromCodePoint(other)).join(' ');
      list.append(item);
    }
  }

  function drawSelection() {
    document.querySelectorAll('.cell.selected').forEach((box) => box.classList.remove('selected'));
    cellCanvases[selected].parentElement.classList.add('selected');
    $('cell-title').textContent = cellName(selected);
    drawGrid();
    drawSyllables();
  }

  // A cell's new rows, drawn everywhere they show; the time it takes is
  // what an edit costs.
  function change(i, rows) {
    const start = performance.now();
    wasm.HEAPU16.set(rows.slice(0, side), rowsAt / 2);
    if (!wasm._hf_set_cell(i, rowsAt)) throw failure();
    drawSheetCell(i);
    if (i === selected) {
      drawGrid();
      drawSyllables();
    }
    drawText();
    const ms = performance.now() - start;
    api.redraws.push({ms, syllables: i === selected ? shownSyllables.length : 0});
    $('timing').textContent = `Redrawn in ${ms.toFixed(1)} ms`;
    updateButtons();
    scheduleSearch();
  }

  function opened() {
    api.redraws = [];
    undoList = [];
    redoList = [];
    const {width, height} = api.size();
    const full = width === side && height === side;
    const formats = [...(full ? ['full', 'iyagi'] : ['reduced']), 'bdf', 'otb', 'ttf'];
    $('format').replaceChildren(...formats.map((format) => new Option(format)));
    $('font-name').textContent = `${wasm.UTF8ToString(wasm._hf_name()).replace(/^.*\//, '')} (${width}x${height})`;
    $('error').textContent = '';
    for (let i = 0; i < cellCount; ++i) drawSheetCell(i);
    drawSelection();
    drawText();
    updateButtons();
    $('reduce-figures').textContent = 'Searching…';
    search();
  }

  function updateButtons() {
    $('undo').disabled = undoList.length === 0;
    $('redo').disabled = redoList.length === 0;
    $('paste').disabled = clipboard === null;
  }

  function showError(error) {
    $('error').textContent = error.message;
  }

  // ---- input -------------------------------------------------------------

  async function openFile(file) {
    try {
      api.open(new Uint8Array(await file.arrayBuffer()), $('open-size').value.trim(), file.name);
    } catch (error) {
      showError(error);
    }
  }
  $('open').addEventListener('change', (event) => {
    if (event.target.files.length) openFile(event.target.files[0]);
    event.target.value = '';
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer.files.length) openFile(event.dataTransfer.files[0]);
  });
  $('new').addEventListener('click', () => api.newFont());

  const extensions = {
    full: '.fnt', reduced: '.fnt', iyagi: '.iyg', bdf: '.bdf', otb: '.otb', ttf: '.ttf',
  };
  function download(format) {
    const bytes = api.save(format);
    const base = wasm.UTF8ToString(wasm._hf_name()).replace(/^.*\//, '').replace(/\..*$/, '') || 'hanfont';
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = base + extensions[format];
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }
  $('save').addEventListener('click', () => {
    const format = $('format').value;
    try {
      download(format);
    } catch (error) {
      showError(error);
    }
  });

  // Click or drag: the first pixel decides whether the stroke sets or clears.
  let stroke = null;
  function pixelAt(event) {
    const box = grid.getBoundingClientRect();
    const c = Math.floor((event.clientX - box.left) / (box.width / side));
    const r = Math.floor((event.clientY - box.top) / (box.height / side));
    const {width, height} = api.size();
    return c >= 0 && r >= 0 && c < width && r < height ? {r, c} : null;
  }
  function strokeAt(event) {
    const pixel = pixelAt(event);
    if (!pixel || !stroke) return;
    const rows = api.cell(selected);
    const bit = 0x8000 >> pixel.c;
    const next = stroke.ink ? rows[pixel.r] | bit : rows[pixel.r] & ~bit;
    if (next !== rows[pixel.r]) {
      rows[pixel.r] = next;
      change(selected, rows);
    }
  }
  grid.addEventListener('pointerdown', (event) => {
    const pixel = pixelAt(event);
    if (!pixel) return;
    grid.setPointerCapture(event.pointerId);
    const before = api.cell(selected);
    stroke = {before, ink: !(before[pixel.r] & (0x8000 >> pixel.c))};
    strokeAt(event);
  });
  grid.addEventListener('pointermove', (event) => {
    if (event.buttons & 1) strokeAt(event);
  });
  grid.addEventListener('pointerup', () => {
    if (!stroke) return;
    const after = api.cell(selected);
    if (after.some((row, r) => row !== stroke.before[r])) {
      undoList.push({cell: selected, before: stroke.before, after});
      redoList = [];
    }
    stroke = null;
    updateButtons();
  });

  function edit(transform) {
    api.setCell(selected, transform(api.cell(selected)));
  }
  $('undo').addEventListener('click', () => api.undo());
  $('redo').addEventListener('click', () => api.redo());
  $('shift-left').addEventListener('click', () => edit((rows) => rows.map((row) => (row << 1) & 0xFFFF)));
  $('shift-right').addEventListener('click', () => edit((rows) => rows.map((row) => row >> 1)));
  $('shift-up').addEventListener('click', () => edit((rows) => [...rows.slice(1), 0]));
  // Rows below the cell's height are cleared by the library.
  $('shift-down').addEventListener('click', () => edit((rows) => [0, ...rows.slice(0, side - 1)]));
  $('clear').addEventListener('click', () => edit((rows) => rows.map(() => 0)));
  $('copy').addEventListener('click', () => {
    clipboard = api.cell(selected);
    updateButtons();
  });
  $('paste').addEventListener('click', () => edit(() => clipboard));
  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 'z') return;
    if (event.target instanceof HTMLInputElement) return;
    event.preventDefault();
    if (event.shiftKey) api.redo(); else api.undo();
  });
  $('text').addEventListener('input', () => {
    drawText();
    drawReduced();
  });
  $('reduce-size').addEventListener('change', search);
  $('reduce-method').addEventListener('change', search);

  buildSheet();
  if (!withString('/samples/unifont16.iyg', (at) => wasm._hf_open_file(at))) throw failure();
  opened();
  api.loadedAt = performance.now();
  document.body.dataset.ready = 'true';
})();
