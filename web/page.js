// The page: the observations from one file, a folder's worth or the grid,
// the settings, the runs in the analyses' Web Worker with progress and
// cancellation, and the results (the tables explained, the picture, the
// observed paths, a methods sentence and the downloads). Every number and
// every download comes from the worker's module; this script only shows
// them, integers as the digits the module wrote.
"use strict";

const $ = (id) => document.getElementById(id);
const decoder = new TextDecoder();

// ------------------------------------------------------------- the worker

// A cross-origin isolated page (SharedArrayBuffer) runs the threaded module
// from its own files; any other page, file:// included, the one-thread
// module, which analysis-worker.js holds as one function (made a Blob
// worker, since a page from file:// can start no worker from a file).
// Only the module the page runs is loaded. Cancelling a run ends the
// worker at once and starts a new one.
const analysis = {
  threaded: self.crossOriginIsolated === true,
  url: null,
  worker: null,
  ready: null,
  jobs: new Map(),
  nextId: 1,
  onProgress: null,
  onReady: null,

  async workerUrl() {
    if (this.threaded) return "threads/page-worker.js";
    if (!this.url) {
      await new Promise((resolve, reject) => {
        const script = document.createElement("script");
        script.src = "analysis-worker.js";
        script.onload = resolve;
        script.onerror = () => reject(new Error("analysis-worker.js did not load"));
        document.head.append(script);
      });
      this.url = URL.createObjectURL(
        new Blob(["(" + analysisWorkerBody.toString() + ")();"], { type: "text/javascript" }));
    }
    return this.url;
  },

  start() {
    this.ready = this.workerUrl().then((url) => new Promise((resolve, reject) => {
      let started = false;
      this.worker = new Worker(url);
      this.worker.onmessage = (event) => {
        const m = event.data;
        if (m.kind === "ready") {
          started = true;
          resolve();
          if (this.onReady) this.onReady(m.threads);
        } else if (m.kind === "broken") reject(new Error(m.message));
        else if (m.kind === "progress" && this.onProgress) this.onProgress(m);
        else if (m.kind === "done") {
          const job = this.jobs.get(m.id);
          this.jobs.delete(m.id);
          if (job) job.resolve(m);
          // A module that failed outside its own error handling is not used again.
          if (m.moduleBroken) this.restart(null);
        }
      };
      this.worker.onerror = (event) => {
        const message = event.message || "the worker failed";
        if (!started) reject(new Error(message));
        else this.restart({ status: 1, message: `The analyses stopped: ${message}`, documents: {}, parsed: {} });
      };
    }));
  },

  // Ends the worker and starts a fresh one; the jobs waiting get `outcome`.
  restart(outcome) {
    if (this.worker) this.worker.terminate();
    for (const job of this.jobs.values()) job.resolve(outcome);
    this.jobs.clear();
    this.start();
  },

  async run(job) {
    try {
      await this.ready;
    } catch (error) {
      return { status: 1, message: `The analyses could not start in this browser: ${error.message}`,
               documents: {}, parsed: {} };
    }
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.jobs.set(id, { resolve, reject });
      this.worker.postMessage({ ...job, id });
    });
  },

  cancel() {
    this.restart({ status: 130, message: "cancelled", documents: {}, parsed: {} });
  },
};

// ------------------------------------------------------------- helpers

function showMessage(element, text) {
  element.textContent = text;
  element.hidden = !text;
}

// Integers as the module wrote them (BigInt from the worker's reader), with
// thousands marked for prose; never through a double.
const whole = (value) => String(value).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
const plural = (count, one, many) => `${whole(count)} ${BigInt(count) === 1n ? one : many}`;

function defaultNames(n) {
  return Array.from({ length: n }, (_, i) => String(i + 1));
}

// ------------------------------------------------------------- the input

// What the next run reads, always what the page shows: one file, several
// files, or the grid (perhaps made from a file, to which "Back to the file"
// returns). `version` changes with every change of it, so that results of
// an earlier input are known to be out of date.
const input = {
  kind: "none",        // "none", "file", "files", "grid"
  files: [],           // { file, source, bytes, checked }
  gridFrom: null,      // the file entry the grid was read from
  names: [],
  cells: [],
  species: 0,
  version: 0,
};
let focusedCell = { row: 0, column: 0 };
let queuedFiles = null;  // files chosen during a run, read when it ends
const kLargestGrid = 32;

function inputChanged() {
  input.version++;
  markStale();
  updateButtons();
}

// The grid as a CSV file for the reader: species names only when they are
// not the plain numbering, every name quoted.
function gridBytes() {
  const n = input.names.length;
  const named = input.names.some((name, i) => name !== String(i + 1));
  const quoted = (name) => '"' + name.replace(/"/g, '""') + '"';
  const lines = [];
  if (named) lines.push(['""', ...input.names.map(quoted)].join(","));
  for (let i = 0; i < n; i++) lines.push([...(named ? [quoted(input.names[i])] : []), ...input.cells[i]].join(","));
  return new TextEncoder().encode(lines.join("\n") + "\n");
}

// What a kadris run reads now: [{ bytes, source }], one or several.
function runFiles() {
  if (input.kind === "grid") return [{ bytes: gridBytes(), source: "grid" }];
  return input.files.map((f) => ({ bytes: f.bytes, source: f.source }));
}

function describeSource() {
  const source = $("matrix-source");
  const back = $("back-to-file");
  back.hidden = !(input.kind === "grid" && input.gridFrom);
  if (input.gridFrom) back.textContent = `Back to ${input.gridFrom.source}`;
  let text;
  if (input.kind === "none") text = "Choose a file or a folder, drop files anywhere on the page, or edit the grid.";
  else if (input.kind === "grid") text = "The run takes the grid as it is now.";
  else if (input.kind === "file") {
    const f = input.files[0];
    text = f.checked?.status === 0
      ? `The run takes ${f.source} (${whole(f.checked.parsed.matrix.species)} species)` +
        (f.checked.parsed.matrix.species <= kLargestGrid ? "; editing the grid makes it take the grid instead." : ".")
      : `The run takes ${f.source}, which does not read as a matrix.`;
  } else {
    const good = input.files.filter((f) => f.checked?.status === 0).length;
    text = `The run takes ${input.files.length} files together; ${good} of them read` +
      (good < input.files.length ? ", the others are skipped." : ".");
  }
  if (queuedFiles) {
    text += ` Queued: ${queuedFiles.length === 1 ? queuedFiles[0].name : queuedFiles.length + " files"}` +
      " will be read when the run ends or is cancelled; the run going on reads what it was given.";
  }
  source.textContent = text;
}

function cellLabel(i, j) {
  return `${input.names[i]} beats ${input.names[j]}`;
}

function drawGrid() {
  const grid = $("grid");
  const n = input.names.length;
  grid.replaceChildren();
  $("grid-area").hidden = n === 0 || n > kLargestGrid;
  if (n === 0 || n > kLargestGrid) return;
  const head = grid.createTHead().insertRow();
  const corner = document.createElement("th");
  corner.textContent = "row beats column";
  corner.className = "corner";
  head.append(corner);
  input.names.forEach((name, j) => {
    const th = document.createElement("th");
    const field = document.createElement("input");
    field.type = "text";
    field.value = name;
    field.title = name;
    field.size = 6;
    field.setAttribute("aria-label", `Name of species ${j + 1}`);
    field.addEventListener("change", () => {
      input.names[j] = field.value;
      field.title = field.value;
      grid.tBodies[0].rows[j].cells[0].textContent = field.value;
      for (let i = 0; i < n; i++) {
        grid.tBodies[0].rows[i].cells[j + 1].firstChild.setAttribute("aria-label", cellLabel(i, j));
        grid.tBodies[0].rows[j].cells[i + 1].firstChild.setAttribute("aria-label", cellLabel(j, i));
      }
      gridEdited();
    });
    th.append(field);
    head.append(th);
  });
  const body = grid.createTBody();
  for (let i = 0; i < n; i++) {
    const row = body.insertRow();
    const th = document.createElement("th");
    th.scope = "row";
    th.textContent = input.names[i];
    row.append(th);
    for (let j = 0; j < n; j++) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "cell" + (i === j ? " diagonal" : "");
      button.dataset.row = i;
      button.dataset.column = j;
      button.tabIndex = i === focusedCell.row && j === focusedCell.column ? 0 : -1;
      button.setAttribute("aria-label", cellLabel(i, j));
      setCell(button, input.cells[i][j]);
      row.insertCell().append(button);
    }
  }
}

// Above 32 species: no grid, a line of what was read and the matrix as text
// on request.
function drawLarge() {
  const n = input.names.length;
  const large = n > kLargestGrid && input.kind !== "files";
  $("large-matrix").hidden = !large;
  $("matrix-text").hidden = true;
  $("matrix-text").textContent = "";
  $("show-matrix").setAttribute("aria-expanded", "false");
  $("show-matrix").textContent = "Show the matrix";
  if (large) {
    $("large-summary").textContent =
      `${n} species: too many to edit cell by cell here; edit the file and choose it again to change it.`;
  }
}

$("show-matrix").addEventListener("click", () => {
  const text = $("matrix-text");
  const opening = text.hidden;
  if (opening && !text.textContent) {
    const width = Math.max(...input.names.map((name) => name.length));
    text.textContent = input.names.map((name, i) => name.padEnd(width) + "  " + input.cells[i].join("")).join("\n");
  }
  text.hidden = !opening;
  $("show-matrix").setAttribute("aria-expanded", String(opening));
  $("show-matrix").textContent = opening ? "Hide the matrix" : "Show the matrix";
});

function setCell(button, value) {
  input.cells[button.dataset.row][button.dataset.column] = value;
  button.textContent = String(value);
  button.setAttribute("aria-pressed", value === 1 ? "true" : "false");
}

function cellAt(i, j) {
  const rows = $("grid").tBodies[0]?.rows;
  return rows && rows[i] ? rows[i].cells[j + 1]?.firstChild : null;
}

function moveFocus(i, j) {
  const n = input.names.length;
  i = Math.max(0, Math.min(n - 1, i));
  j = Math.max(0, Math.min(n - 1, j));
  const from = cellAt(focusedCell.row, focusedCell.column);
  if (from) {
    from.tabIndex = -1;
    from.classList.remove("selected");
  }
  focusedCell = { row: i, column: j };
  const to = cellAt(i, j);
  to.tabIndex = 0;
  to.classList.add("selected");
  to.focus();
}

function gridEdited() {
  if (input.kind !== "grid") {
    input.gridFrom = input.kind === "file" ? input.files[0] : null;
    input.kind = "grid";
  }
  showMessage($("matrix-message"), "");
  inputChanged();
  describeSource();
}

function toggle(button) {
  setCell(button, input.cells[button.dataset.row][button.dataset.column] === 1 ? 0 : 1);
  gridEdited();
}

// A click selects a cell (where a paste goes); a click on the selected cell,
// Space or Enter toggles it.
$("grid").addEventListener("click", (event) => {
  const button = event.target.closest("button.cell");
  if (!button || event.detail === 0) return;  // detail 0: Space or Enter, handled below
  const i = Number(button.dataset.row), j = Number(button.dataset.column);
  const selected = button.classList.contains("selected");
  moveFocus(i, j);
  if (selected) toggle(button);
});

$("grid").addEventListener("keydown", (event) => {
  const button = event.target.closest("button.cell");
  if (!button) return;
  const steps = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
  const i = Number(button.dataset.row), j = Number(button.dataset.column);
  if (steps[event.key]) moveFocus(i + steps[event.key][0], j + steps[event.key][1]);
  else if (event.key === "Home") moveFocus(i, 0);
  else if (event.key === "End") moveFocus(i, input.names.length - 1);
  else if (event.key === " " || event.key === "Enter") {
    moveFocus(i, j);
    toggle(button);
  } else return;
  event.preventDefault();
});

// A block pasted from a spreadsheet (tabs, commas, semicolons or blanks
// between cells) fills the grid from the selected cell; a first row or
// column of names is taken as the names when the block starts at the grid's
// corner and left out otherwise; what lies beyond the grid's edge is left
// out.
function pastedBlock(text) {
  let rows = text.split(/\r\n|\r|\n/).filter((line) => line.trim() !== "")
    .map((line) => line.split(/\t|;|,/).length > 1 ? line.split(/\t|;|,/).map((c) => c.trim())
                                                   : line.trim().split(/\s+/));
  const isCell = (c) => c === "0" || c === "1";
  let columnNames = null, rowNames = null;
  if (rows.length > 1 && rows[0].slice(1).some((c) => !isCell(c)) && rows.slice(1).every((r) => r.slice(1).every(isCell))) {
    columnNames = rows[0];
    rows = rows.slice(1);
  }
  if (rows.length > 0 && rows.every((r) => r.length > 1 && r.slice(1).every(isCell)) && rows.some((r) => !isCell(r[0]))) {
    rowNames = rows.map((r) => r[0]);
    rows = rows.map((r) => r.slice(1));
    if (columnNames && columnNames.length === rows[0].length + 1) columnNames = columnNames.slice(1);
  }
  if (columnNames && columnNames.length > rows[0].length) columnNames = columnNames.slice(columnNames.length - rows[0].length);
  return { rows, columnNames, rowNames };
}

$("grid").addEventListener("paste", (event) => {
  const button = event.target.closest("button.cell");
  if (!button) return;
  event.preventDefault();
  const { rows, columnNames, rowNames } = pastedBlock(event.clipboardData.getData("text/plain"));
  const wrong = rows.flat().find((cell) => cell !== "0" && cell !== "1");
  if (wrong !== undefined) {
    showMessage($("matrix-message"),
      `The pasted cells must be 0 or 1 (a first row or column of names may come with them); found "${wrong}". ` +
      "Nothing was pasted.");
    return;
  }
  showMessage($("matrix-message"), "");
  const top = Number(button.dataset.row), left = Number(button.dataset.column);
  rows.forEach((cells, di) => cells.forEach((cell, dj) => {
    const target = cellAt(top + di, left + dj);
    if (target) setCell(target, Number(cell));
  }));
  const n = input.names.length;
  if (top === 0 && left === 0 && (columnNames || rowNames)) {
    const names = columnNames || rowNames;
    names.slice(0, n).forEach((name, k) => { if (name) input.names[k] = name; });
    drawGrid();
  }
  gridEdited();
});

function newGrid(n) {
  input.names = defaultNames(n);
  input.cells = Array.from({ length: n }, () => new Array(n).fill(0));
  input.species = n;
  focusedCell = { row: 0, column: 0 };
  drawGrid();
  drawLarge();
}

$("grid-new").addEventListener("click", () => {
  const n = Number($("grid-species").value);
  if (!Number.isInteger(n) || n < 2 || n > kLargestGrid) {
    showMessage($("matrix-message"), `Species in the grid: expected a whole number from 2 to ${kLargestGrid}.`);
    return;
  }
  showMessage($("matrix-message"), "");
  newGrid(n);
  input.gridFrom = null;
  gridEdited();
});

// How the observations of a file become the matrix; the grid is always a
// 0/1 matrix.
function observations() {
  return { form: input.kind === "grid" ? "matrix" : $("observations").value, rule: $("rule").value };
}

const formWords = { matrix: "a 0/1 matrix", counts: "win counts", edges: "contests" };

// "read as win counts: 21 individuals, 3 tied pairs, 12 pairs never met".
function recognised(read) {
  const census = read.census;
  if (read.form === "matrix" || !census) {
    return `read as ${formWords[read.form] || "a 0/1 matrix"}: ${plural(read.species, "species", "species")}`;
  }
  const parts = [plural(census.individuals, "individual", "individuals")];
  if (read.form === "edges") parts.unshift(plural(census.contests, "contest", "contests"));
  parts.push(plural(census.tied_pairs, "tied pair", "tied pairs"), plural(census.unknown_pairs, "pair never met",
    "pairs never met"));
  return `read as ${formWords[read.form]}: ${parts.join(", ")}`;
}

// The cells of a file that does not read, around the line the reader
// stopped at, the cell it stopped at marked.
function showBrokenCell(bytes, message) {
  const area = $("broken-cell");
  area.replaceChildren();
  area.hidden = true;
  const where = /:(\d+):(\d+): /.exec(message);
  if (!where || !bytes) return;
  const lineNumber = Number(where[1]), column = Number(where[2]);
  const lines = decoder.decode(bytes).split(/\r\n|\r|\n/);
  const first = Math.max(1, lineNumber - 2), last = Math.min(lines.length, lineNumber + 2);
  const caption = document.createElement("p");
  caption.className = "hint";
  caption.textContent = `Lines ${first} to ${last} of the file; the cell that does not read (line ${lineNumber}, ` +
    `character ${column}) is marked.`;
  const pre = document.createElement("pre");
  pre.className = "file-lines";
  for (let k = first; k <= last; k++) {
    const text = lines[k - 1] ?? "";
    const number = document.createElement("span");
    number.className = "line-number";
    number.textContent = String(k).padStart(String(last).length) + "  ";
    pre.append(number);
    if (k === lineNumber) {
      const start = Math.min(column - 1, text.length);
      let end = start;
      while (end < text.length && !/[\t,; ]/.test(text[end])) end++;
      const mark = document.createElement("mark");
      mark.textContent = text.slice(start, Math.max(end, start + 1)) || " ";
      pre.append(text.slice(0, start), mark, text.slice(Math.max(end, start + 1)) + "\n");
    } else pre.append(text + "\n");
  }
  area.append(caption, pre);
  area.hidden = false;
}

async function check(entry) {
  entry.checked = await analysis.run({ kind: "check", bytes: entry.bytes, source: entry.source,
                                       settings: observations() });
  return entry.checked;
}

// When a file does not read in the form chosen, the form it does read as.
async function likelyFix(entry) {
  if ($("observations").value === "auto") return null;
  const other = await analysis.run({ kind: "check", bytes: entry.bytes, source: entry.source,
                                     settings: { ...observations(), form: "auto" } });
  return other.status === 0 ? other.parsed.matrix.form : null;
}

function showFix(form) {
  const fix = $("matrix-fix");
  fix.hidden = !form;
  if (!form) return;
  $("matrix-fix-text").textContent = `This looks like ${formWords[form]}.`;
  const button = $("matrix-fix-button");
  button.textContent = `Read it as ${formWords[form]}`;
  button.dataset.form = form;
}

$("matrix-fix-button").addEventListener("click", () => {
  $("observations").value = $("matrix-fix-button").dataset.form;
  $("observations").dispatchEvent(new Event("change"));
  $("observations").focus();
});

// Shows what was read of one file: the grid (or, above 32 species, a
// summary), what it was recognised as, or the reader's message with the
// cell marked and the likely fix.
async function showOneFile(entry) {
  const checked = entry.checked;
  showFix(null);
  showBrokenCell(null, "");
  $("file-list").hidden = true;
  if (checked.status !== 0) {
    showMessage($("matrix-message"), checked.message);
    showMessage($("matrix-notice"), "");
    showMessage($("matrix-recognised"), "");
    showBrokenCell(entry.bytes, checked.message);
    input.names = [];
    input.cells = [];
    drawGrid();
    drawLarge();
    const form = await likelyFix(entry);
    if (input.files[0] === entry) showFix(form);
    return;
  }
  const read = checked.parsed.matrix;
  showMessage($("matrix-message"), "");
  showMessage($("matrix-notice"), decoder.decode(checked.documents.notices).trim());
  showMessage($("matrix-recognised"), `${entry.source}: ${recognised(read)}.`);
  input.names = read.names;
  input.cells = read.matrix.map((row) => Array.from(row, Number));
  input.species = Number(read.species);
  focusedCell = { row: 0, column: 0 };
  if (input.species <= kLargestGrid) $("grid-species").value = input.species;
  drawGrid();
  drawLarge();
}

// Several files: each one's line, read or not, and why.
function showFileList() {
  showFix(null);
  showBrokenCell(null, "");
  showMessage($("matrix-message"), "");
  showMessage($("matrix-recognised"), "");
  const list = $("file-list");
  list.replaceChildren();
  const notices = [];
  for (const f of input.files) {
    const li = document.createElement("li");
    if (f.checked.status === 0) {
      li.textContent = `${f.source}: ${recognised(f.checked.parsed.matrix)}`;
      const notice = decoder.decode(f.checked.documents.notices).trim();
      if (notice) notices.push(notice);
    } else {
      li.className = "broken";
      li.textContent = `${f.checked.message} (skipped)`;
    }
    list.append(li);
  }
  list.hidden = false;
  showMessage($("matrix-notice"), notices.join("\n"));
  input.names = [];
  input.cells = [];
  drawGrid();
  drawLarge();
}

// Files chosen or dropped are read as kadris-batch reads them, in the order
// of their names; during a run they wait, visibly, for it to end.
async function takeFiles(files) {
  files = [...files].filter((f) => f.size !== undefined);
  if (files.length === 0) return;
  if (running) {
    queuedFiles = files;
    describeSource();
    return;
  }
  queuedFiles = null;
  const source = (f) => (files.length > 1 && f.webkitRelativePath) || f.name;
  const entries = files.map((file) => ({ file, source: source(file), bytes: null, checked: null }))
    .sort((a, b) => (a.source < b.source ? -1 : a.source > b.source ? 1 : 0));
  for (const e of entries) e.bytes = new Uint8Array(await e.file.arrayBuffer());
  input.files = entries;
  input.kind = entries.length === 1 ? "file" : "files";
  input.gridFrom = null;
  inputChanged();
  $("matrix-source").textContent = `Reading ${entries.length === 1 ? entries[0].source : entries.length + " files"}…`;
  const token = input.version;
  for (const e of entries) {
    await check(e);
    if (e.checked.status === 130 || input.version !== token) return;
  }
  if (entries.length === 1) await showOneFile(entries[0]);
  else showFileList();
  describeSource();
}

// Another reading of the observations reads the files again.
async function readAgain() {
  if (input.kind !== "file" && input.kind !== "files") return;
  if (running) return;
  inputChanged();
  const token = input.version;
  for (const e of input.files) {
    await check(e);
    if (input.version !== token) return;
  }
  if (input.kind === "file") await showOneFile(input.files[0]);
  else showFileList();
  describeSource();
}
for (const id of ["observations", "rule"]) $(id).addEventListener("change", readAgain);

$("back-to-file").addEventListener("click", async () => {
  const entry = input.gridFrom;
  if (!entry) return;
  input.files = [entry];
  input.kind = "file";
  input.gridFrom = null;
  inputChanged();
  await check(entry);
  await showOneFile(entry);
  describeSource();
  $("matrix-file").focus();
});

$("matrix-file").addEventListener("change", () => {
  takeFiles($("matrix-file").files);
  // The same file may be chosen again after the grid was edited.
  $("matrix-file").value = "";
});
$("folder-choice").addEventListener("change", () => {
  $("matrix-file").webkitdirectory = $("folder-choice").checked;
});

// The whole window takes drops; a file dropped anywhere never replaces the
// page. Folders dropped are read to their files.
async function droppedFiles(data) {
  const entries = [...(data.items || [])].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
  if (entries.length === 0 || entries.every((e) => e.isFile)) return [...data.files];
  const files = [];
  const walk = async (entry, path) => {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      files.push(new File([file], file.name, { type: file.type }));
      Object.defineProperty(files[files.length - 1], "webkitRelativePath", { value: path + file.name });
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const child of batch) await walk(child, `${path}${entry.name}/`);
      }
    }
  };
  for (const e of entries) await walk(e, "");
  return files;
}

let dragDepth = 0;
window.addEventListener("dragenter", (event) => {
  event.preventDefault();
  dragDepth++;
  document.body.classList.add("dragging");
});
window.addEventListener("dragover", (event) => {
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
});
window.addEventListener("dragleave", () => {
  dragDepth = Math.max(0, dragDepth - 1);
  if (dragDepth === 0) document.body.classList.remove("dragging");
});
window.addEventListener("drop", async (event) => {
  event.preventDefault();
  dragDepth = 0;
  document.body.classList.remove("dragging");
  if (!event.dataTransfer) return;
  selectTab($("tab-kadris"), false);
  takeFiles(await droppedFiles(event.dataTransfer));
});

// ------------------------------------------------------------- settings

// The settings of a run as the module reads them.
function kadrisSettings() {
  return {
    iterations: $("kadris-iterations").value,
    generator: $("kadris-generator").value,
    null: $("kadris-null").value,
    seed: $("kadris-seed").value.trim(),
    maxPaths: $("kadris-max-paths").value,
    ...observations(),
    ...pictureSettings("kadris"),
    indices: $("kadris-indices").checked,
    indexIterations: $("kadris-index-iterations").value,
    scores: $("kadris-scores").value,
  };
}

function veltorSettings() {
  return {
    species: $("veltor-species").value,
    iterations: $("veltor-iterations").value,
    theta: $("veltor-theta").value,
    generator: $("veltor-generator").value,
    seed: $("veltor-seed").value.trim(),
    ...pictureSettings("veltor"),
  };
}

// The picture's title (an empty field: the batch command's own), whether
// it has a title and a caption, its panels, and the longest length drawn
// (empty: every length), which is also the longest counted.
function pictureSettings(prefix) {
  const title = $(`${prefix}-title`).value;
  return { ...(title ? { title } : {}), noTitle: $(`${prefix}-no-title`).checked,
           noCaption: $(`${prefix}-no-caption`).checked,
           ...($(`${prefix}-all-panels`) ? { allPanels: $(`${prefix}-all-panels`).checked } : {}),
           maxLength: $(`${prefix}-max-length`).value };
}

// The settings that change only the picture: its words and panels as the
// run drew them, and its size, fonts and resolution for a paper. A change
// of them redraws the picture of the results shown; it leaves the results
// up to date.
const pictureOnly = ["title", "noTitle", "noCaption", "allPanels"];
function figureSettings(which) {
  const { maxLength, ...words } = pictureSettings(which);
  return { ...words, width: $(`${which}-width`).value.trim(), widthUnit: $(`${which}-width-unit`).value,
           fontSize: $(`${which}-font-size`).value.trim(), resolution: $(`${which}-resolution`).value.trim() };
}

// The results on screen and what they were made from; when the input or a
// setting of the run changes they are marked out of date at once.
const shown = { kadris: null, veltor: null };
// The worker's job that made the results shown, whose analyses make their
// pictures.
const shownRun = { kadris: null, veltor: null };
function currentKey(which) {
  const settings = which === "kadris" ? kadrisSettings() : veltorSettings();
  for (const key of pictureOnly) delete settings[key];
  return which === "kadris" ? JSON.stringify({ input: input.version, settings }) : JSON.stringify(settings);
}

function markStale() {
  for (const which of ["kadris", "veltor"]) {
    const stale = shown[which] !== null && shown[which] !== currentKey(which);
    // Up to date again: the picture settings may have changed meanwhile.
    if (!stale && $(`${which}-results`).classList.contains("stale")) pictureChanged(which);
    $(`${which}-results`).classList.toggle("stale", stale);
    $(`${which}-stale`).hidden = !stale;
  }
}
for (const which of ["kadris", "veltor"]) {
  $(`panel-${which}`).addEventListener("input", (event) => {
    if (event.target.closest(".settings, fieldset")) markStale();
    if (event.target.closest(".picture-settings") || pictureField(which, event.target)) pictureChanged(which);
  });
  $(`panel-${which}`).addEventListener("change", (event) => {
    markStale();
    if (event.target.closest(".picture-settings") || pictureField(which, event.target)) pictureChanged(which);
  });
}
// veltor's title fields sit among its run's settings.
const pictureField = (which, target) => [`${which}-title`, `${which}-no-title`].includes(target.id);

// ------------------------------------------------------------- running

let running = null;  // "kadris" or "veltor" while a run goes on

// Run and Cancel: off when they cannot act now, with the reason beside them.
function updateButtons() {
  for (const which of ["kadris", "veltor"]) {
    const run = $(`${which}-run`), cancel = $(`${which}-cancel`);
    let reason = "";
    if (running === which) reason = "Running; Cancel stops it.";
    else if (running) reason = `The ${running} run must end (or be cancelled) first: one run at a time.`;
    else if (which === "kadris" && input.kind === "none") reason = "Choose a file first, or enter the matrix in the grid.";
    run.disabled = reason !== "";
    cancel.disabled = running !== which;
    showMessage($(`${which}-run-reason`), reason && running !== which ? reason : "");
  }
}

// The progress of one analysis while it runs: the phase, the file, the bar
// and the time left.
function runner(prefix) {
  const progress = $(`${prefix}-progress`), status = $(`${prefix}-status`);
  let startedAt = 0, file = "", begunAt = 0, lastReport = 0, ticker = 0;
  // The random matrices are reported every 500; until the next report the
  // status says how long the run has gone.
  const tick = () => {
    const now = performance.now();
    if (now - lastReport < 1000) return;
    const seconds = Math.round((now - begunAt) / 1000);
    const base = status.textContent.replace(/ \(\d+ s so far\)$/, "");
    status.textContent = `${base} (${seconds} s so far)`;
  };
  return {
    begin() {
      begunAt = lastReport = performance.now();
      clearInterval(ticker);
      ticker = setInterval(tick, 1000);
      showMessage($(`${prefix}-error`), "");
      if ($(`${prefix}-notice`)) showMessage($(`${prefix}-notice`), "");
      progress.hidden = false;
      progress.removeAttribute("value");
      status.textContent = "Starting…";
      startedAt = 0;
      file = "";
      analysis.onProgress = (m) => this.progress(m);
    },
    progress(m) {
      lastReport = performance.now();
      if (m.phase === 2) {
        file = `File ${m.done} of ${m.total}: `;
        startedAt = 0;
        return;
      }
      if (m.phase === 0) {
        progress.removeAttribute("value");
        status.textContent = `${file}Searching the observed matrix for paths…`;
        return;
      }
      const now = performance.now();
      if (!startedAt) startedAt = now;
      progress.value = m.total ? m.done / m.total : 0;
      let left = "";
      if (m.done > 0 && now > startedAt) {
        const seconds = ((now - startedAt) / m.done) * (m.total - m.done) / 1000;
        left = seconds < 1 ? ", less than a second left" : `, about ${Math.round(seconds)} s left`;
      }
      status.textContent =
        `${file}Random matrices: ${whole(m.done)} of ${whole(m.total)}${left}`;
    },
    end(outcome) {
      clearInterval(ticker);
      analysis.onProgress = null;
      progress.hidden = true;
      status.dataset.seconds = outcome.seconds ?? "";
      if (outcome.status === 0) status.textContent = `Done in ${outcome.seconds.toFixed(2)} s.`;
      else if (outcome.status === 130) status.textContent = "Cancelled; nothing was computed.";
      else {
        status.textContent = "";
        showMessage($(`${prefix}-error`), outcome.message);
      }
    },
  };
}

// The threads asked for, within what the module offers.
function threadsWanted(id) {
  const wanted = Math.round(Number($(id).value));
  return Number.isFinite(wanted) ? Math.max(1, Math.min(threadsOffered || 1, wanted)) : 1;
}

const runners = { kadris: runner("kadris"), veltor: runner("veltor") };

// A run; its results replace the ones shown, or, when it fails, the ones
// shown are marked out of date. Focus goes to the results, or to the
// message, or back to Run.
async function runAnalysis(which, job, show) {
  if (running) return;
  running = which;
  const key = currentKey(which);
  updateButtons();
  runners[which].begin();
  $(`${which}-cancel`).focus();
  const outcome = await analysis.run(job);
  running = null;
  runners[which].end(outcome);
  updateButtons();
  if (outcome.status === 0) {
    shownRun[which] = outcome.id;
    show(outcome);
    shown[which] = key;
    markStale();
    $(`${which}-results-title`).focus();
  } else if (outcome.status === 130) {
    $(`${which}-run`).focus();
  } else {
    if (shown[which] !== null) shown[which] = "failed";
    markStale();
    $(`${which}-error`).focus();
  }
  if (queuedFiles) takeFiles(queuedFiles);
}

$("kadris-run").addEventListener("click", () => {
  const files = runFiles();
  const settings = kadrisSettings();
  const threads = threadsWanted("kadris-threads");
  const job = files.length === 1
    ? { kind: "kadris", bytes: files[0].bytes, source: files[0].source, settings, threads }
    : { kind: "kadris-files", files, settings, threads };
  runAnalysis("kadris", job, showKadris);
});

$("veltor-run").addEventListener("click", async () => {
  const settings = veltorSettings();
  runAnalysis("veltor", { kind: "veltor", settings, threads: threadsWanted("veltor-threads") }, showVeltor);
});

for (const which of ["kadris", "veltor"]) {
  $(`${which}-cancel`).addEventListener("click", () => {
    analysis.cancel();
  });
}

// ------------------------------------------------------------- results

// Download links, each a Blob of the module's bytes; the links of the
// previous run are dropped. A document the module makes only when asked
// for (veltor's long tables) is fetched from the worker on the first click.
const links = { kadris: [], veltor: [] };
function offerDownloads(which, list, entries) {
  links[which].forEach((url) => URL.revokeObjectURL(url));
  links[which] = [];
  const ul = $(list);
  ul.replaceChildren();
  for (const [bytes, name, type, text] of entries) {
    const a = document.createElement("a");
    a.download = name;
    a.textContent = text;
    const li = document.createElement("li");
    if (typeof bytes === "function") {
      a.href = "#";
      a.addEventListener("click", async (event) => {
        if (a.dataset.ready) return;
        event.preventDefault();
        if (a.dataset.fetching) return;
        a.dataset.fetching = "1";
        const made = await bytes();
        delete a.dataset.fetching;
        if (!made) return;
        const url = URL.createObjectURL(made instanceof Blob ? made : new Blob([made], { type }));
        links[which].push(url);
        a.href = url;
        a.dataset.ready = "1";
        a.click();
        // A picture is made anew at each click, with the settings of then.
        if (bytes.fresh) {
          delete a.dataset.ready;
          a.href = "#";
        }
      });
      li.append(a, bytes.fresh ? ` (${name}, made when chosen, with the picture's settings)` : ` (${name}, made when chosen)`);
    } else {
      const url = URL.createObjectURL(bytes instanceof Blob ? bytes : new Blob([bytes], { type }));
      links[which].push(url);
      a.href = url;
      li.append(a, ` (${name}, ${whole(bytes instanceof Blob ? bytes.size : bytes.length)} bytes)`);
    }
    ul.append(li);
  }
}

// ------------------------------------------------------------- pictures

// The faces of PNG and PDF pictures: the worker fetches them beside the
// page; a page from file://, which may fetch nothing, loads them as a
// script (fonts/faces.js, the two files as base64) and sends their bytes.
let pageFaces = null;
async function facesForTheWorker() {
  if (location.protocol !== "file:") {
    return { faceUrls: ["fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"].map((f) => new URL(f, location.href).href) };
  }
  if (!pageFaces) {
    await new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "fonts/faces.js";
      script.onload = resolve;
      script.onerror = () => reject(new Error("fonts/faces.js did not load"));
      document.head.append(script);
    });
    pageFaces = figureFaces.map((text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0)));
  }
  return { faces: pageFaces };
}

// A picture of the results shown, made by the module from the run's
// analyses with the picture settings of now: `format` svg, png or pdf, and
// with `screen` also the page's own picture. The outcome, or a refusal.
async function figureOf(which, k, format, screen) {
  const settings = { ...figureSettings(which), program: which, file: String(k), format, screen };
  let faces = {};
  try {
    if (format !== "svg") faces = await facesForTheWorker();
  } catch (error) {
    return { status: 2, message: `The faces of PNG and PDF pictures did not load: ${error.message}` };
  }
  return analysis.run({ kind: "figure", runId: shownRun[which], settings, ...faces });
}

// What a picture's setting refused, beside the settings and the downloads.
function figureMessage(which, text) {
  showMessage($(`${which}-figure-message`), text);
  showMessage($(`${which}-downloads-message`), text ? `The picture was not made: ${text}` : "");
  // The fields the refusal is about: the one it names, else the size's.
  const about = text.startsWith("PNG resolution") || /pixels/.test(text) ? ["resolution"]
    : text.startsWith("Font size") ? ["font-size"] : text.startsWith("Width") ? ["width"]
    : /narrow|wide|fit/.test(text) ? ["width", "font-size"] : [];
  for (const field of ["width", "font-size", "resolution"]) {
    $(`${which}-${field}`).setAttribute("aria-invalid", String(about.includes(field)));
  }
}

// A download of the picture, made when chosen.
function figureDownload(which, k, format) {
  const make = async () => {
    if (running) {
      figureMessage(which, "The picture waits for no run: try again when the run has ended.");
      return null;
    }
    const made = await figureOf(which, k, format, false);
    figureMessage(which, made.status === 0 ? "" : made.message);
    return made.status === 0 ? made.documents.figure : null;
  };
  make.fresh = true;
  return make;
}

// The picture settings changed: the page's picture of the results shown,
// while they are up to date, is drawn anew (a moment after the typing
// stops), and a refusal shown beside the settings.
const pictureTimers = {};
function pictureChanged(which) {
  clearTimeout(pictureTimers[which]);
  pictureTimers[which] = setTimeout(async () => {
    if (running || shown[which] === null || shown[which] !== currentKey(which)) return;
    const k = which === "kadris" ? Number($("kadris-picture-file").value || 0) : 0;
    const made = await figureOf(which, k, "svg", true);
    if (running || shown[which] !== currentKey(which)) return;
    figureMessage(which, made.status === 0 ? "" : made.message);
    if (made.status !== 0) return;
    if (which === "kadris") {
      kadrisPictures[k].svg = made.documents.screen;
      showKadrisPicture(k);
    } else {
      showPicture($("veltor-picture"), made.documents.screen, veltorPictureLabel);
    }
  }, 300);
}

// The picture as the module drew it, shown as an image (so that a picture of
// hundreds of panels costs the page no document of its own); on a narrow
// screen, the same drawing cut into its heading, as text, and one image per
// panel, each panel's size found from where the panels are placed.
const pictureUrls = new Map();
function pictureUrl(container, text) {
  const url = URL.createObjectURL(new Blob([text], { type: "image/svg+xml" }));
  pictureUrls.get(container).push(url);
  return url;
}

const narrow = window.matchMedia("(max-width: 40rem)");
const pictures = new Map();  // container: { text, label, width, panelsDrawn }

function showPicture(container, bytes, label) {
  for (const url of pictureUrls.get(container) || []) URL.revokeObjectURL(url);
  pictureUrls.set(container, []);
  const text = decoder.decode(bytes);
  const size = /<svg[^>]* width="([\d.]+)" height="([\d.]+)"/.exec(text);
  // Many panels: each its own drawing, in a grid, made a few at a time,
  // rather than one image that takes long to draw (an image with an address
  // is drawn even when it is never shown).
  const many = (text.match(/<g transform=/g) || []).length > kPanelsInOneImage;
  container.replaceChildren();
  if (!many) {
    const img = document.createElement("img");
    img.className = "whole";
    img.alt = label;
    img.decoding = "async";
    img.src = pictureUrl(container, text);
    if (size) {
      img.width = Math.round(Number(size[1]));
      img.height = Math.round(Number(size[2]));
    }
    container.append(img);
  }
  container.classList.toggle("many", many);
  pictures.set(container, { text, label, size, panelsDrawn: false });
  if (many || narrow.matches) drawPanels(container);
}
const kPanelsInOneImage = 9;

const entities = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"', "&apos;": "'" };
const plainText = (markup) => markup.replace(/<[^>]*>/g, "").replace(/&(amp|lt|gt|quot|apos);/g, (e) => entities[e]);

function drawPanels(container) {
  const picture = pictures.get(container);
  if (!picture || picture.panelsDrawn || !picture.size) return;
  picture.panelsDrawn = true;
  const { text, label, size } = picture;
  const width = Number(size[1]), height = Number(size[2]);
  const panels = [...text.matchAll(/<g transform="translate\(([-\d.]+),([-\d.]+)\)">[\s\S]*?<\/g>/g)];
  if (panels.length < 2) return;
  const lefts = [...new Set(panels.map((m) => Number(m[1])))], tops = [...new Set(panels.map((m) => Number(m[2])))];
  const margin = Math.min(...lefts), first = Math.min(...tops);
  const panelWidth = (width - 2 * margin) / lefts.length, panelHeight = (height - margin - first) / tops.length;
  const box = document.createElement("div");
  box.className = "panels";
  box.setAttribute("role", "group");
  box.setAttribute("aria-label", label);
  // The heading's lines, drawn for the whole width, as text of the page.
  const heading = text.slice(0, panels[0].index);
  for (const line of heading.matchAll(/<text[^>]*?( font-weight="bold")?>([\s\S]*?)<\/text>/g)) {
    const p = document.createElement("p");
    p.className = line[1] ? "picture-title" : "picture-legend";
    p.textContent = plainText(line[2]);
    box.append(p);
  }
  const font = /<svg[^>]* font-family="([^"]*)"/.exec(text)?.[1] || "sans-serif";
  container.append(box);
  // A few panels a task, so that no task of the page takes long.
  const kPanelsPerTask = 12;
  const addPanels = (from) => {
    if (pictures.get(container) !== picture) return;
    for (const m of panels.slice(from, from + kPanelsPerTask)) addPanel(m);
    if (from + kPanelsPerTask < panels.length) setTimeout(() => addPanels(from + kPanelsPerTask), 0);
  };
  const addPanel = (m) => {
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${m[1]} ${m[2]} ${panelWidth} ${panelHeight}" ` +
      `font-family="${font}">${m[0]}</svg>`;
    // Each panel its own small drawing, made a few at a time.
    const panel = document.importNode(
      new DOMParser().parseFromString(svg, "image/svg+xml").documentElement, true);
    panel.setAttribute("role", "img");
    panel.setAttribute("aria-label", plainText(/<text[^>]*>([\s\S]*?)<\/text>/.exec(m[0])?.[1] || ""));
    box.append(panel);
  };
  addPanels(0);
}
narrow.addEventListener("change", () => {
  if (narrow.matches) for (const container of pictures.keys()) drawPanels(container);
});

// The reals with six significant digits, or every digit (the shortest text
// that reads back as the very double) while "Every digit" is ticked; the
// integers always as every digit.
const digitBoxes = { "kadris-summary": "every-digit", "kadris-indices-table": "every-digit",
                     "kadris-scores-table": "every-digit", "veltor-table": "veltor-every-digit" };
function realText(value, every) {
  const number = Number(value);
  return every ? String(number) : String(Number(number.toPrecision(6)));
}

function cell(tr, value, real, every) {
  const td = tr.insertCell();
  if (real) {
    td.dataset.real = String(value);
    td.textContent = realText(value, every);
  } else td.textContent = String(value);
  return td;
}

function showDigits(table) {
  const every = $(digitBoxes[table.id]).checked;
  for (const td of table.querySelectorAll("td[data-real]")) td.textContent = realText(td.dataset.real, every);
  for (const hidden of table.querySelectorAll(".every-digit-only")) hidden.hidden = !every;
}

for (const [table, box] of Object.entries(digitBoxes)) {
  $(box).addEventListener("change", () => {
    showDigits($(table));
    if ($(`${table}-every-help`)) $(`${table}-every-help`).hidden = !$(box).checked;
  });
}

// The stem of the downloads' names: the matrix file's name without its
// extension, or "grid".
function stem(source) {
  return source.replace(/^.*[/\\]/, "").replace(/\.[^./\\]*$/, "") || "matrix";
}

// The summary columns: [heading, key of the JSON rows, real?, only with
// every digit?]. The p-value is the main column; the exact mean and the
// share P(=>M) of the console programs are kept behind "Every digit".
function summaryColumns(rows) {
  const has = (key) => rows.length > 0 && key in rows[0];
  return [
    ["L", "L", false], ["T", "T", false], ["THETA", "THETA", true], ["M", "M", false], ["MEAN", "MEAN", true],
    ["N(≥M)", "N_AT_LEAST_M", false], ["p-value", "P_VALUE", true],
    ...(has("EXACT_MEAN") ? [["EXACT MEAN", "EXACT_MEAN", true, true]] : []),
    ["P(=>M)", "P_AT_LEAST_M", true, true],
  ];
}

// One file's rows, those where no path was observed and no random matrix
// held one folded into a line that opens on request.
function summaryRows(body, document_, columns, file, every) {
  const rows = document_.summary;
  const empty = (r) => BigInt(r.M) === 0n && Number(r.MEAN) === 0;
  let k = 0;
  while (k < rows.length) {
    let end = k;
    while (end < rows.length && empty(rows[end])) end++;
    if (end - k >= 2) {
      const fold = body.insertRow();
      fold.className = "fold";
      const td = fold.insertCell();
      td.colSpan = columns.length + (file !== null ? 1 : 0);
      const button = document.createElement("button");
      button.type = "button";
      button.setAttribute("aria-expanded", "false");
      const words = `lengths ${rows[k].L}–${rows[end - 1].L}: no path, observed or in any random matrix`;
      button.textContent = `${file !== null ? file + ", " : ""}${words} (show)`;
      const folded = [];
      button.addEventListener("click", () => {
        const open = button.getAttribute("aria-expanded") !== "true";
        button.setAttribute("aria-expanded", String(open));
        button.textContent = `${file !== null ? file + ", " : ""}${words} (${open ? "hide" : "show"})`;
        for (const tr of folded) tr.hidden = !open;
      });
      td.append(button);
      for (let r = k; r < end; r++) {
        const tr = summaryRow(body, rows[r], columns, file, every);
        tr.hidden = true;
        tr.classList.add("folded");
        folded.push(tr);
      }
      k = end;
    } else {
      const stop = Math.max(end, k + 1);
      for (; k < stop; k++) summaryRow(body, rows[k], columns, file, every);
    }
  }
}

function summaryRow(body, row, columns, file, every) {
  const tr = body.insertRow();
  if (file !== null) cell(tr, file, false, every);
  for (const [, key, real, extra] of columns) {
    const td = cell(tr, row[key], real, every);
    if (extra) {
      td.classList.add("every-digit-only");
      td.hidden = !every;
    }
  }
  return tr;
}

function fillSummary(documents, withFile) {
  const table = $("kadris-summary");
  const every = $("every-digit").checked;
  table.replaceChildren();
  const columns = summaryColumns(documents[0].summary);
  const head = table.createTHead().insertRow();
  for (const [heading, , , extra] of [...(withFile ? [["FILE"]] : []), ...columns]) {
    const th = document.createElement("th");
    th.scope = "col";
    th.textContent = heading;
    if (extra) {
      th.classList.add("every-digit-only");
      th.hidden = !every;
    }
    head.append(th);
  }
  const body = table.createTBody();
  for (const d of documents) summaryRows(body, d, columns, withFile ? d.input.source : null, every);
}

// The null model, the generator and the run in words, for a paper.
const nullSentences = {
  cells: "random matrices in which every off-diagonal cell is 1 with the observed fill as its probability",
  dyads: "random matrices that keep the observed decided pairs, each pair's direction drawn at random",
};

function generatorWords(inputInfo) {
  if (inputInfo.generator === "philox") {
    return `the counter-based generator (Philox4x32-10) with seed ${inputInfo.seed}`;
  }
  return `the classic generator of the console programs with seed ${inputInfo.seed}`;
}

// P_GLOBAL of a document: one p-value over all its lengths.
function globalP(document_) {
  return document_.p_global ?? document_.summary[0]?.P_GLOBAL;
}

function methodsSentence(documents) {
  const first = documents[0];
  const i = first.input;
  const nulls = [...new Set(documents.map((d) => d.input.null))];
  const nullText = nulls.length === 1
    ? nullSentences[nulls[0]] + ` (null model "${nulls[0]}")`
    : "random matrices under the null model of each matrix's form (" +
      documents.map((d) => `${d.input.source}: ${d.input.null}`).join(", ") + ")";
  const global = documents.length === 1 && globalP(first) !== undefined
    ? `; over all lengths at once, P_GLOBAL = ${realText(globalP(first), false)}`
    : documents.length > 1 ? "; each matrix's P_GLOBAL gives one p-value over all its lengths" : "";
  return `The number of strongly transitive paths of each length observed in ${documents.length > 1
    ? `each of ${documents.length} matrices` : `the ${whole(i.species)}-species matrix`} was compared with ` +
    `${whole(i.iterations)} ${nullText}, drawn with ${generatorWords(i)}; the p-value of each length is ` +
    "(k + 1) / (N + 1), k being the random matrices with at least as many paths as observed and N the random " +
    `matrices drawn${global} (kadris ${first.version}).`;
}

// The null model in two sentences, for the null models of the run.
function nullParagraph(documents) {
  const nulls = new Set(documents.map((d) => d.input.null));
  const words = [];
  if (nulls.has("cells")) {
    words.push("Under cells, the random matrices have the observed matrix's size and fill: each off-diagonal " +
      "cell is 1 with the same probability as in the observed matrix, independently of the others.");
  }
  if (nulls.has("dyads")) {
    words.push("Under dyads, the random matrices keep which pairs were decided (one beat the other) and draw " +
      "the winner of each such pair as a fair coin would; pairs tied or never met stay as observed.");
  }
  return words.join(" ") + " A length's p-value says how often such a matrix holds at least as many paths " +
    "of that length as the observed one.";
}

let observedPaths = [];
let pathsShown = 0;
const kPathsPerPage = 200;
let kadrisPictures = [];

function showKadris(outcome) {
  const several = outcome.documents["summary.csv"] && Array.isArray(outcome.parsed.json);
  const documents = several ? outcome.parsed.json : [outcome.parsed.json];
  const first = documents[0];
  figureMessage("kadris", "");
  showMessage($("kadris-notice"), decoder.decode(outcome.documents.notices || new Uint8Array()).trim());
  const caption = $("kadris-summary-caption");
  caption.replaceChildren();
  for (const d of documents) {
    const i = d.input;
    const li = document.createElement("li");
    const global = globalP(d);
    li.textContent =
      `${i.source}: ${whole(i.species)} species, fill ${realText(i.fill, false)}, ${whole(i.iterations)} random ` +
      `matrices (null model ${i.null}, generator ${i.generator}, seed ${i.seed})` +
      `, ${whole(d.paths_found)} paths found` + (global !== undefined ? `; P_GLOBAL ${realText(global, false)}` : "") +
      ".";
    caption.append(li);
  }
  const skipped = several ? outcome.parsed.skipped || [] : [];
  const skippedList = $("kadris-skipped");
  skippedList.replaceChildren(...skipped.map((s) => {
    const li = document.createElement("li");
    li.textContent = s.message;
    return li;
  }));
  $("kadris-skipped-area").hidden = skipped.length === 0;
  fillSummary(documents, several);
  $("methods-sentence").value = methodsSentence(documents);
  $("null-words").textContent = nullParagraph(documents);

  showIndices(documents, several);

  const name = several ? "kadris" : stem(first.input.source);
  const docs = outcome.documents;
  const downloads = [];
  if (!several) downloads.push([docs.text, `${name}.txt`, "text/plain", "Result file (as the console program writes it)"]);
  downloads.push(
    [docs["summary.csv"], `${name}_summary.csv`, "text/csv", "Summary table (CSV)"],
    [docs["null.csv"], `${name}_null.csv`, "text/csv", "Null distribution (CSV)"],
    [docs["paths.csv"], `${name}_paths.csv`, "text/csv", "Observed paths (CSV)"],
    [docs.json, `${name}.json`, "application/json", "Everything (JSON)"]);
  if (docs["indices.csv"]) {
    downloads.push([docs["indices.csv"], `${name}_indices.csv`, "text/csv", "Dominance indices (CSV)"],
                   [docs["scores.csv"], `${name}_scores.csv`, "text/csv", "Dominance scores (CSV)"]);
  }
  kadrisPictures = several
    ? documents.map((d, k) => ({ source: d.input.source, svg: docs[`svg:${k}`] }))
    : [{ source: first.input.source, svg: docs.svg }];
  kadrisPictures.forEach((p, k) => {
    for (const [format, type] of [["svg", "image/svg+xml"], ["png", "image/png"], ["pdf", "application/pdf"]]) {
      downloads.push([figureDownload("kadris", k, format), `${stem(p.source)}.${format}`, type,
        `${several ? `Picture of ${p.source}` : "Picture"} (${format.toUpperCase()})`]);
    }
  });
  offerDownloads("kadris", "kadris-downloads", downloads);
  const chooser = $("kadris-picture-file");
  chooser.replaceChildren(...kadrisPictures.map((p, k) => new Option(p.source, String(k))));
  $("kadris-picture-choice").hidden = kadrisPictures.length < 2;
  $("kadris-picture").replaceChildren();
  setTimeout(() => showKadrisPicture(0), 0);

  // The paths as the worker gives them: the length, then the names, apart
  // by U+001F; searched in lower case.
  observedPaths = [];
  pathSources = [];
  for (const d of documents) {
    const lines = d.pathList === "" ? [] : d.pathList.split("\n");
    observedPaths = observedPaths.length === 0 ? lines : observedPaths.concat(lines);
    if (several) pathSources.push([observedPaths.length, `${d.input.source}: `]);
  }
  const cut = documents.filter((d) => !d.listing_complete);
  $("kadris-paths-count").dataset.complete = cut.length === 0 ? "" : cut.map((d) =>
    ` The listing${several ? ` of ${d.input.source}` : ""} stops at ${whole(d.paths_listed)} of ` +
    `${whole(d.paths_found)} paths (Paths listed at most).`).join("");
  $("kadris-path-search").value = "";
  listPaths(true);
  $("kadris-results").hidden = false;
}

// The dominance indices and scores of each file, when they were asked for.
function showIndices(documents, several) {
  const with_ = documents.filter((d) => d.indices);
  $("kadris-indices-area").hidden = with_.length === 0;
  if (with_.length === 0) return;
  const every = $("every-digit").checked;
  const fill = (table, headings, rows) => {
    table.replaceChildren();
    const head = table.createTHead().insertRow();
    for (const h of [...(several ? ["FILE"] : []), ...headings]) {
      const th = document.createElement("th");
      th.scope = "col";
      th.textContent = h;
      head.append(th);
    }
    const body = table.createTBody();
    for (const [file, values] of rows) {
      const tr = body.insertRow();
      if (several) cell(tr, file, false, every);
      for (const [value, real] of values) cell(tr, value ?? "", real && value !== undefined, every);
    }
  };
  const indexRows = [];
  for (const d of with_) {
    const x = d.indices;
    for (const [name, value, p] of [["DCI", x.DCI], ["TTRI", x.TTRI, x.TTRI_P], ["H_PRIME", x.H_PRIME, x.H_PRIME_P],
                                    ["STEEPNESS", x.STEEPNESS, x.STEEPNESS_P_RIGHT]]) {
      indexRows.push([d.input.source, [[name, false], [value, true], [p, true],
                                       [name === "STEEPNESS" ? x.STEEPNESS_P_LEFT : undefined, true]]]);
    }
  }
  fill($("kadris-indices-table"), ["index", "value", "p-value", "p-value, left"], indexRows);
  fill($("kadris-scores-table"), ["INDIVIDUAL", "DS", "NORM_DS", "RANK"],
       with_.flatMap((d) => d.scores.map((r) => [d.input.source,
         [[r.INDIVIDUAL, false], [r.DS, true], [r.NORM_DS, true], [r.RANK, false]]])));
  const x = with_[0].indices;
  $("kadris-indices-table").createCaption().textContent = several ? "" :
    `${whole(x.N)} individuals, ${whole(x.CONTESTS)} contests, ${whole(x.UNKNOWN_PAIRS)} pairs never met, ` +
    `${whole(x.TIED_PAIRS)} tied; tests of ${whole(x.ITERATIONS)} random tables (${x.GENERATOR} generator, ` +
    `seed ${x.SEED}), scores by ${x.METHOD === "dij" ? "wins plus ½ over contests plus 1" : "wins over contests"}.`;
}

function showKadrisPicture(k) {
  const p = kadrisPictures[k];
  if (!p) return;
  showPicture($("kadris-picture"), p.svg, `The null distribution of every path length of ${p.source}, observed M marked`);
}
$("kadris-picture-file").addEventListener("change", () => {
  showKadrisPicture(Number($("kadris-picture-file").value));
  pictureChanged("kadris");
});

// The search: each path holding every name searched for; a name is matched
// whole ("x1" finds x1, not x10), or by whole words of it ("trifolium"
// finds "Trifolium repens"), in any case; several names are separated by
// commas or ">".
// The observed paths, a line each: the length, then the names, apart by
// U+001F; with several files, where each file's lines end and its name.
let pathSources = [];
const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
function matchingPaths() {
  const wanted = $("kadris-path-search").value.split(/[,>]/).map((w) => w.trim().replace(/\s+/g, " "))
    .filter((w) => w !== "");
  if (wanted.length === 0) return observedPaths.map((_, k) => k);
  const patterns = wanted.map((w) => new RegExp(`[\u001f ]${escaped(w)}(?=$|[\u001f ])`, "i"));
  const found = [];
  observedPaths.forEach((line, k) => { if (patterns.every((pattern) => pattern.test(line))) found.push(k); });
  return found;
}

function pathText(k) {
  const [length, ...names] = observedPaths[k].split("\u001f");
  const from = pathSources.find(([end]) => k < end)?.[1] ?? "";
  return `L = ${length}: ${from}${names.join(" > ")}`;
}

// The paths matching the search, a page at a time.
function listPaths(fresh) {
  const matching = matchingPaths();
  const list = $("kadris-paths");
  if (fresh) {
    list.replaceChildren();
    pathsShown = 0;
  }
  const end = Math.min(matching.length, pathsShown + kPathsPerPage);
  for (let k = pathsShown; k < end; k++) {
    const li = document.createElement("li");
    li.textContent = pathText(matching[k]);
    list.append(li);
  }
  pathsShown = end;
  $("kadris-paths-more").hidden = pathsShown >= matching.length;
  $("kadris-paths-count").textContent =
    `${whole(matching.length)} of ${whole(observedPaths.length)} listed paths match; ` +
    `${whole(pathsShown)} shown.` + $("kadris-paths-count").dataset.complete;
}

// The search waits for a pause in the typing.
let searchTimer = 0;
$("kadris-path-search").addEventListener("input", () => {
  clearTimeout(searchTimer);
  searchTimer = setTimeout(() => listPaths(true), 150);
});
$("kadris-paths-more").addEventListener("click", () => listPaths(false));

$("copy-methods").addEventListener("click", async () => {
  const text = $("methods-sentence").value;
  try {
    await navigator.clipboard.writeText(text);
    $("copy-methods-status").textContent = "Copied.";
  } catch {
    $("methods-sentence").select();
    $("copy-methods-status").textContent = "Selected: press Ctrl+C (or ⌘C) to copy.";
  }
});

// veltor's long tables are made by the module when a download asks for
// them, so that a run of 256 species holds only its counts.
async function veltorDocument(name) {
  if (running) {
    showMessage($("veltor-error"), "The download waits for no run: try again when the run has ended.");
    return null;
  }
  const made = await analysis.run({ kind: "veltor-document", settings: { document: name }, asBlob: true });
  if (made.status !== 0) {
    showMessage($("veltor-error"), made.message);
    return null;
  }
  return made.documents[name];
}

// The rows with matrices, a page at a time: a run of many species has tens
// of thousands.
let veltorRows = [];
let veltorShown = 0;
const kRowsPerPage = 200;
function moreVeltorRows() {
  const body = $("veltor-table").tBodies[0];
  const every = $("veltor-every-digit").checked;
  const end = Math.min(veltorRows.length, veltorShown + kRowsPerPage);
  for (let k = veltorShown; k < end; k++) {
    const r = veltorRows[k].split(",");
    const tr = body.insertRow();
    r.forEach((value, c) => cell(tr, value, c === 4, every));
  }
  veltorShown = end;
  $("veltor-rows-more").hidden = veltorShown >= veltorRows.length;
  $("veltor-rows-count").textContent = `${whole(veltorShown)} of ` +
    `${whole(veltorRows.length)} rows with matrices shown.`;
}
$("veltor-rows-more").addEventListener("click", moreVeltorRows);

const veltorPictureLabel = "The distribution of the number of loops of every length";
function showVeltor(outcome) {
  const docs = outcome.documents;
  const document_ = outcome.parsed.table;
  const i = document_.input;
  figureMessage("veltor", "");
  $("veltor-caption").textContent =
    `${whole(i.species)} species, THETA ${i.theta}, ${whole(i.iterations)} random matrices ` +
    `(generator ${i.generator}, seed ${i.seed}). ` +
    `The table shows the numbers of loops that occurred; the downloads hold every number from 0 up, ` +
    `${whole(document_.rows)} rows.` + (Number(i.threads) < threadsWanted("veltor-threads")
      ? ` It ran on ${whole(i.threads)} threads, as many as the page's memory holds for ${whole(i.species)} species.`
      : "");
  // The rows as the module wrote them, a line each, digits as text.
  veltorRows = decoder.decode(docs.rows).split("\n").slice(1, -1);
  veltorShown = 0;
  const table = $("veltor-table");
  table.replaceChildren();
  const head = table.createTHead().insertRow();
  for (const heading of ["L", "LOOPS", "COUNT", "MATRICES", "PROBABILITY"]) {
    const th = document.createElement("th");
    th.scope = "col";
    th.textContent = heading;
    head.append(th);
  }
  table.createTBody();
  moreVeltorRows();
  const name = `veltor_${i.species}`;
  const lazy = (key) => () => veltorDocument(key);
  offerDownloads("veltor", "veltor-downloads", [
    [lazy("text"), `${name}.txt`, "text/plain", "veltor result file (as the console program writes it)"],
    [lazy("csv"), `${name}.csv`, "text/csv", "veltor table (CSV)"],
    [lazy("json"), `${name}.json`, "application/json", "veltor everything (JSON)"],
    ...[["svg", "image/svg+xml"], ["png", "image/png"], ["pdf", "application/pdf"]].map(([format, type]) =>
      [figureDownload("veltor", 0, format), `${name}.${format}`, type, `veltor picture (${format.toUpperCase()})`]),
  ]);
  $("veltor-picture").replaceChildren();
  $("veltor-results").hidden = false;
  // The picture in a task of its own, after the table is on screen.
  setTimeout(() => showPicture($("veltor-picture"), docs.svg, veltorPictureLabel), 0);
}

// ------------------------------------------------------------- tabs

const tabs = [$("tab-kadris"), $("tab-veltor")];
function selectTab(tab, focus = true) {
  for (const t of tabs) {
    const selected = t === tab;
    t.setAttribute("aria-selected", String(selected));
    t.tabIndex = selected ? 0 : -1;
    $(t.getAttribute("aria-controls")).hidden = !selected;
  }
  if (focus) tab.focus();
}
tabs.forEach((tab, k) => {
  tab.addEventListener("click", () => selectTab(tab));
  tab.addEventListener("keydown", (event) => {
    const next = { ArrowRight: k + 1, ArrowLeft: k - 1, Home: 0, End: tabs.length - 1 }[event.key];
    if (next === undefined) return;
    event.preventDefault();
    selectTab(tabs[(next + tabs.length) % tabs.length]);
  });
});

// The threads setting: as many as the module's pool holds when the page is
// cross-origin isolated, else one.
let threadsOffered = 0;
analysis.onReady = (threads) => {
  if (threads === threadsOffered) return;
  threadsOffered = threads;
  for (const id of ["kadris-threads", "veltor-threads"]) {
    const field = $(id);
    field.max = threads;
    field.value = threads;
    field.disabled = threads < 2;
  }
  for (const note of document.querySelectorAll(".threads-note")) {
    note.textContent = threads > 1
      ? `Up to ${threads} threads of this computer; the numbers are the same for any number of threads.`
      : "One thread: the page is not cross-origin isolated (./run.sh web serves it so); the numbers are the " +
        "same for any number of threads.";
  }
};
analysis.start();

newGrid(Number($("grid-species").value));
describeSource();
updateButtons();
