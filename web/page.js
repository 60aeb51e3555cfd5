// The page: the matrix from a file or the grid, the settings, the runs in the
// analyses' Web Worker with progress and cancellation, and the results (the
// tables, the picture, the observed paths and the downloads). Every number
// and every download comes from the worker's module; this script only shows
// them.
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
        else this.restart({ status: 1, message: `The analyses stopped: ${message}`, documents: {} });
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
    await this.ready;
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.jobs.set(id, { resolve, reject });
      this.worker.postMessage({ ...job, id });
    });
  },

  cancel() {
    this.restart({ status: 130, message: "cancelled", documents: {} });
  },
};

// ------------------------------------------------------------- the matrix

// What a run reads: the bytes of the file chosen, or the grid as a CSV file
// once it has been edited; `source` names it in messages and documents.
const matrix = { source: "", bytes: null, names: [], cells: [], fromGrid: false, file: null };
let focusedCell = { row: 0, column: 0 };

function showMessage(element, text) {
  element.textContent = text;
  element.hidden = !text;
}

function defaultNames(n) {
  return Array.from({ length: n }, (_, i) => String(i + 1));
}

// The grid as a CSV file for the reader: species names only when they are
// not the plain numbering, every name quoted.
function gridBytes() {
  const n = matrix.names.length;
  const named = matrix.names.some((name, i) => name !== String(i + 1));
  const quoted = (name) => '"' + name.replace(/"/g, '""') + '"';
  const lines = [];
  if (named) lines.push(['""', ...matrix.names.map(quoted)].join(","));
  for (let i = 0; i < n; i++) lines.push([...(named ? [quoted(matrix.names[i])] : []), ...matrix.cells[i]].join(","));
  return new TextEncoder().encode(lines.join("\n") + "\n");
}

function gridEdited() {
  matrix.source = "grid";
  matrix.fromGrid = true;
  matrix.bytes = gridBytes();
  $("matrix-source").textContent = "The run takes the grid as it is now.";
}

function cellLabel(i, j) {
  return `${matrix.names[i]} beats ${matrix.names[j]}`;
}

function drawGrid() {
  const grid = $("grid");
  const n = matrix.names.length;
  grid.replaceChildren();
  const head = grid.createTHead().insertRow();
  const corner = document.createElement("th");
  corner.textContent = "row beats column";
  corner.className = "corner";
  head.append(corner);
  matrix.names.forEach((name, j) => {
    const th = document.createElement("th");
    const input = document.createElement("input");
    input.type = "text";
    input.value = name;
    input.title = name;
    input.size = 6;
    input.setAttribute("aria-label", `Name of species ${j + 1}`);
    input.addEventListener("change", () => {
      matrix.names[j] = input.value;
      input.title = input.value;
      grid.tBodies[0].rows[j].cells[0].textContent = input.value;
      for (let i = 0; i < n; i++) {
        grid.tBodies[0].rows[i].cells[j + 1].firstChild.setAttribute("aria-label", cellLabel(i, j));
        grid.tBodies[0].rows[j].cells[i + 1].firstChild.setAttribute("aria-label", cellLabel(j, i));
      }
      gridEdited();
    });
    th.append(input);
    head.append(th);
  });
  const body = grid.createTBody();
  for (let i = 0; i < n; i++) {
    const row = body.insertRow();
    const th = document.createElement("th");
    th.scope = "row";
    th.textContent = matrix.names[i];
    row.append(th);
    for (let j = 0; j < n; j++) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "cell" + (i === j ? " diagonal" : "");
      button.dataset.row = i;
      button.dataset.column = j;
      button.tabIndex = i === focusedCell.row && j === focusedCell.column ? 0 : -1;
      button.setAttribute("aria-label", cellLabel(i, j));
      setCell(button, matrix.cells[i][j]);
      row.insertCell().append(button);
    }
  }
}

function setCell(button, value) {
  matrix.cells[button.dataset.row][button.dataset.column] = value;
  button.textContent = String(value);
  button.setAttribute("aria-pressed", value === 1 ? "true" : "false");
}

function cellAt(i, j) {
  const rows = $("grid").tBodies[0]?.rows;
  return rows && rows[i] ? rows[i].cells[j + 1]?.firstChild : null;
}

function moveFocus(i, j) {
  const n = matrix.names.length;
  i = Math.max(0, Math.min(n - 1, i));
  j = Math.max(0, Math.min(n - 1, j));
  const from = cellAt(focusedCell.row, focusedCell.column);
  if (from) from.tabIndex = -1;
  focusedCell = { row: i, column: j };
  const to = cellAt(i, j);
  to.tabIndex = 0;
  to.focus();
}

$("grid").addEventListener("click", (event) => {
  const button = event.target.closest("button.cell");
  if (!button) return;
  setCell(button, matrix.cells[button.dataset.row][button.dataset.column] === 1 ? 0 : 1);
  moveFocus(Number(button.dataset.row), Number(button.dataset.column));
  gridEdited();
});

$("grid").addEventListener("keydown", (event) => {
  const button = event.target.closest("button.cell");
  if (!button) return;
  const steps = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
  const i = Number(button.dataset.row), j = Number(button.dataset.column);
  if (steps[event.key]) moveFocus(i + steps[event.key][0], j + steps[event.key][1]);
  else if (event.key === "Home") moveFocus(i, 0);
  else if (event.key === "End") moveFocus(i, matrix.names.length - 1);
  else return;
  event.preventDefault();
});

// A block of 0/1 cells pasted from a spreadsheet (tabs, commas or blanks
// between cells) fills the grid from the selected cell; what lies beyond
// the grid's edge is left out.
$("grid").addEventListener("paste", (event) => {
  const button = event.target.closest("button.cell");
  if (!button) return;
  event.preventDefault();
  const text = event.clipboardData.getData("text/plain");
  const rows = text.split(/\r\n|\r|\n/).filter((line) => line.trim() !== "")
    .map((line) => line.trim().split(/\s*[\t,;]\s*|\s+/));
  const wrong = rows.flat().find((cell) => cell !== "0" && cell !== "1");
  if (wrong !== undefined) {
    showMessage($("matrix-message"), `The pasted cells must be 0 or 1; found "${wrong}". Nothing was pasted.`);
    return;
  }
  showMessage($("matrix-message"), "");
  const top = Number(button.dataset.row), left = Number(button.dataset.column);
  rows.forEach((cells, di) => cells.forEach((cell, dj) => {
    const target = cellAt(top + di, left + dj);
    if (target) setCell(target, Number(cell));
  }));
  gridEdited();
});

function newGrid(n) {
  matrix.names = defaultNames(n);
  matrix.cells = Array.from({ length: n }, () => new Array(n).fill(0));
  focusedCell = { row: 0, column: 0 };
  drawGrid();
  gridEdited();
}

$("grid-new").addEventListener("click", () => {
  const n = Number($("grid-species").value);
  if (!Number.isInteger(n) || n < 2 || n > 32) {
    showMessage($("matrix-message"), "Species in the grid: expected a whole number from 2 to 32.");
    return;
  }
  showMessage($("matrix-message"), "");
  newGrid(n);
});

// How the observations of a file become the matrix (--input, --rule); the
// grid is always a 0/1 matrix.
function observations() {
  return { form: matrix.fromGrid ? "matrix" : $("observations").value, rule: $("rule").value };
}

// A file chosen or dropped is read as kadris-batch reads it; when it reads,
// the grid shows its 0/1 matrix, else its message appears beside the input.
// A warning of the reader (ones on the diagonal) shows there too.
async function takeFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  matrix.source = file.name;
  matrix.bytes = bytes;
  matrix.fromGrid = false;
  matrix.file = file;
  const checked = await analysis.run({ kind: "check", bytes, source: file.name, settings: observations() })
    .catch((error) => ({
    status: 1, message: `The analyses could not start in this browser: ${error.message}`, documents: {} }));
  if (checked.status === 130) return;
  if (checked.status !== 0) {
    showMessage($("matrix-message"), checked.message);
    showMessage($("matrix-notice"), "");
    $("matrix-source").textContent = `The run takes ${file.name}, which does not read as a matrix.`;
    return;
  }
  showMessage($("matrix-message"), "");
  showMessage($("matrix-notice"), decoder.decode(checked.documents.notices).trim());
  const read = JSON.parse(decoder.decode(checked.documents.matrix));
  matrix.names = read.names;
  matrix.cells = read.matrix;
  focusedCell = { row: 0, column: 0 };
  $("grid-species").value = read.species;
  drawGrid();
  $("matrix-source").textContent =
    `The run takes ${file.name} (${read.species} species); editing the grid makes it take the grid instead.`;
}

// Another reading of the observations reads the file again.
for (const id of ["observations", "rule"]) {
  $(id).addEventListener("change", () => {
    if (matrix.file && !matrix.fromGrid) takeFile(matrix.file);
  });
}

$("matrix-file").addEventListener("change", () => {
  const file = $("matrix-file").files[0];
  if (file) takeFile(file);
});

const dropZone = $("drop-zone");
for (const name of ["dragenter", "dragover"]) {
  dropZone.addEventListener(name, (event) => {
    event.preventDefault();
    dropZone.classList.add("dragging");
  });
}
dropZone.addEventListener("dragleave", () => dropZone.classList.remove("dragging"));
dropZone.addEventListener("drop", (event) => {
  event.preventDefault();
  dropZone.classList.remove("dragging");
  const files = event.dataTransfer.files;
  if (files.length === 0) return;
  $("matrix-file").files = files;
  takeFile(files[0]);
});

// ------------------------------------------------------------- running

// The controls of one analysis while it runs: Run off, Cancel on, the
// progress bar with the phase and the time left.
function runner(prefix) {
  const progress = $(`${prefix}-progress`), status = $(`${prefix}-status`);
  let startedAt = 0;
  return {
    begin() {
      $(`${prefix}-run`).disabled = true;
      $(`${prefix}-cancel`).disabled = false;
      showMessage($(`${prefix}-error`), "");
      if ($(`${prefix}-notice`)) showMessage($(`${prefix}-notice`), "");
      progress.hidden = false;
      progress.removeAttribute("value");
      status.textContent = "Starting…";
      startedAt = 0;
      analysis.onProgress = (m) => this.progress(m);
    },
    progress(m) {
      if (m.phase === 0) {
        progress.removeAttribute("value");
        status.textContent = "Searching the observed matrix for paths…";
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
      status.textContent = `Random matrices: ${m.done.toLocaleString("en")} of ${m.total.toLocaleString("en")}${left}`;
    },
    end(outcome) {
      analysis.onProgress = null;
      $(`${prefix}-run`).disabled = false;
      $(`${prefix}-cancel`).disabled = true;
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

// The picture's title (an empty field: the batch command's own) and the
// longest length drawn (empty: every length).
function pictureSettings(prefix) {
  const title = $(`${prefix}-title`).value;
  return { ...(title ? { title } : {}), maxLength: $(`${prefix}-max-length`).value };
}

const kadrisRunner = runner("kadris");
const veltorRunner = runner("veltor");
let running = false;

async function runAnalysis(which, job, show) {
  if (running) return;
  running = true;
  which.begin();
  const outcome = await analysis.run(job).catch((error) => ({
    status: 1, message: `The analyses could not start in this browser: ${error.message}`, documents: {} }));
  running = false;
  which.end(outcome);
  if (outcome.status === 0) show(outcome.documents);
}

$("kadris-run").addEventListener("click", () => {
  if (!matrix.bytes) {
    showMessage($("kadris-error"), "Choose a matrix file or enter the matrix in the grid first.");
    return;
  }
  runAnalysis(kadrisRunner, {
    kind: "kadris",
    bytes: matrix.bytes,
    source: matrix.source,
    settings: {
      iterations: $("kadris-iterations").value,
      seed: $("kadris-seed").value,
      maxPaths: $("kadris-max-paths").value,
      ...observations(),
      ...pictureSettings("kadris"),
      allPanels: $("kadris-all-panels").checked,
    },
    threads: threadsWanted("kadris-threads"),
  }, showKadris);
});

$("veltor-run").addEventListener("click", () => {
  runAnalysis(veltorRunner, {
    kind: "veltor",
    settings: {
      species: $("veltor-species").value,
      iterations: $("veltor-iterations").value,
      theta: $("veltor-theta").value,
      seed: $("veltor-seed").value,
      ...pictureSettings("veltor"),
    },
    threads: threadsWanted("veltor-threads"),
  }, showVeltor);
});

for (const prefix of ["kadris", "veltor"]) {
  $(`${prefix}-cancel`).addEventListener("click", () => {
    analysis.cancel();
    $(`${prefix}-run`).focus();
  });
}

// ------------------------------------------------------------- results

// Download links, each a Blob of the module's bytes; the links of the
// previous run are dropped.
const links = { kadris: [], veltor: [] };
function offerDownloads(which, list, entries) {
  links[which].forEach((url) => URL.revokeObjectURL(url));
  links[which] = [];
  const ul = $(list);
  ul.replaceChildren();
  for (const [bytes, name, type, text] of entries) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    links[which].push(url);
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.textContent = text;
    const li = document.createElement("li");
    li.append(a, ` (${name}, ${bytes.length.toLocaleString("en")} bytes)`);
    ul.append(li);
  }
}

function showPicture(container, bytes, label) {
  const svg = new DOMParser().parseFromString(decoder.decode(bytes), "image/svg+xml").documentElement;
  svg.setAttribute("role", "img");
  svg.setAttribute("aria-label", label);
  svg.removeAttribute("width");
  svg.removeAttribute("height");
  container.replaceChildren(document.importNode(svg, true));
}

// A table of rows under `columns`; the names in `reals` hold reals, shown
// with six significant digits, or every digit (the shortest text that reads
// back as the very double) while its "Every digit" box is ticked.
const digitBoxes = { "kadris-summary": "every-digit", "veltor-table": "veltor-every-digit" };
function fillTable(table, columns, rows, reals) {
  table.replaceChildren();
  const head = table.createTHead().insertRow();
  for (const column of columns) {
    const th = document.createElement("th");
    th.scope = "col";
    th.textContent = column;
    head.append(th);
  }
  const body = table.createTBody();
  for (const row of rows) {
    const tr = body.insertRow();
    row.forEach((value, k) => {
      const td = tr.insertCell();
      if (reals.includes(columns[k])) td.dataset.real = String(value);
      td.textContent = String(value);
    });
  }
  showDigits(table);
}

function showDigits(table) {
  const every = $(digitBoxes[table.id]).checked;
  for (const td of table.querySelectorAll("td[data-real]")) {
    const value = Number(td.dataset.real);
    td.textContent = every ? td.dataset.real : String(Number(value.toPrecision(6)));
  }
}

for (const [table, box] of Object.entries(digitBoxes)) $(box).addEventListener("change", () => showDigits($(table)));

// The stem of the downloads' names: the matrix file's name without its
// extension, or "grid".
function stem(source) {
  return source.replace(/\.[^./\\]*$/, "") || "matrix";
}

let observedPaths = [];
let pathsShown = 0;
const kPathsPerPage = 200;

function showKadris(documents) {
  const document_ = JSON.parse(decoder.decode(documents.json));
  const input = document_.input;
  showMessage($("kadris-notice"), decoder.decode(documents.notices).trim());
  $("kadris-summary-caption").textContent =
    `${input.source}: ${input.species} species, fill ${input.fill}, ${input.iterations.toLocaleString("en")} ` +
    `random matrices (seed ${input.seed}), ${document_.paths_found.toLocaleString("en")} paths found.`;
  fillTable($("kadris-summary"), ["L", "T", "THETA", "M", "MEAN", "N(=>M)", "p-value", "P(=>M)"],
    document_.summary.map((row) => [row.L, row.T, row.THETA, row.M, row.MEAN, row.N_AT_LEAST_M, row.P_VALUE,
      row.P_AT_LEAST_M]), ["THETA", "MEAN", "p-value", "P(=>M)"]);
  const name = stem(input.source);
  offerDownloads("kadris", "kadris-downloads", [
    [documents.text, `${name}.txt`, "text/plain", "Result file (the dialogue's text)"],
    [documents["summary.csv"], `${name}_summary.csv`, "text/csv", "Summary table (CSV)"],
    [documents["null.csv"], `${name}_null.csv`, "text/csv", "Null distribution (CSV)"],
    [documents["paths.csv"], `${name}_paths.csv`, "text/csv", "Observed paths (CSV)"],
    [documents.json, `${name}.json`, "application/json", "Everything (JSON)"],
    [documents.svg, `${name}.svg`, "image/svg+xml", "Picture (SVG)"],
  ]);
  showPicture($("kadris-picture"), documents.svg, "The null distribution of every path length, observed M marked");
  observedPaths = document_.paths.map((p) => ({ length: p.LENGTH, text: p.SPECIES.join(" > ") }));
  $("kadris-paths-count").dataset.complete = document_.listing_complete ? "" :
    ` The listing stops at ${document_.paths_listed.toLocaleString("en")} of ` +
    `${document_.paths_found.toLocaleString("en")} paths (Paths listed at most).`;
  $("kadris-path-search").value = "";
  listPaths(true);
  $("kadris-results").hidden = false;
}

function matchingPaths() {
  const wanted = $("kadris-path-search").value.trim().toLowerCase();
  return wanted ? observedPaths.filter((p) => p.text.toLowerCase().includes(wanted)) : observedPaths;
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
    li.textContent = `L = ${matching[k].length}: ${matching[k].text}`;
    list.append(li);
  }
  pathsShown = end;
  $("kadris-paths-more").hidden = pathsShown >= matching.length;
  $("kadris-paths-count").textContent =
    `${matching.length.toLocaleString("en")} of ${observedPaths.length.toLocaleString("en")} listed paths match; ` +
    `${pathsShown.toLocaleString("en")} shown.` + $("kadris-paths-count").dataset.complete;
}

$("kadris-path-search").addEventListener("input", () => listPaths(true));
$("kadris-paths-more").addEventListener("click", () => listPaths(false));

function showVeltor(documents) {
  const document_ = JSON.parse(decoder.decode(documents.json));
  const input = document_.input;
  $("veltor-caption").textContent =
    `${input.species} species, THETA ${input.theta}, ${input.iterations.toLocaleString("en")} random matrices ` +
    `(seed ${input.seed}). The table shows the numbers of loops that occurred; the downloads hold every row.`;
  fillTable($("veltor-table"), ["L", "LOOPS", "COUNT", "MATRICES", "PROBABILITY"],
    document_.distribution.filter((r) => r.MATRICES > 0)
      .map((r) => [r.L, r.LOOPS, r.COUNT, r.MATRICES, r.PROBABILITY]), ["PROBABILITY"]);
  const name = `veltor_${input.species}`;
  offerDownloads("veltor", "veltor-downloads", [
    [documents.text, `${name}.txt`, "text/plain", "veltor result file (the dialogue's text)"],
    [documents.csv, `${name}.csv`, "text/csv", "veltor table (CSV)"],
    [documents.json, `${name}.json`, "application/json", "veltor everything (JSON)"],
    [documents.svg, `${name}.svg`, "image/svg+xml", "veltor picture (SVG)"],
  ]);
  showPicture($("veltor-picture"), documents.svg, "The distribution of the number of loops of every length");
  $("veltor-results").hidden = false;
}

// ------------------------------------------------------------- tabs

const tabs = [$("tab-kadris"), $("tab-veltor")];
function selectTab(tab) {
  for (const t of tabs) {
    const selected = t === tab;
    t.setAttribute("aria-selected", String(selected));
    t.tabIndex = selected ? 0 : -1;
    $(t.getAttribute("aria-controls")).hidden = !selected;
  }
  tab.focus();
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
  document.querySelector(".threads-note").textContent = threads > 1
    ? `Up to ${threads} threads of this computer; the numbers are the same for any number of threads.`
    : "One thread: the page is not cross-origin isolated (./run.sh web serves it so); the numbers are the " +
      "same for any number of threads.";
};
analysis.start();

newGrid(Number($("grid-species").value));
matrix.source = "";
matrix.bytes = null;
$("matrix-source").textContent = "Choose a file, drop one here, or edit the grid.";
