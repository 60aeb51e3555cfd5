// The page's Web Worker: runs the analyses of the WebAssembly module
// (createAnalysisModule, defined just before this script in the same
// worker, with analysisThreadsAtMost, the threads its build may run, and
// analysisModuleSettings, what the module is made with) away
// from the page, so that the page stays responsive. One message in per job,
// progress messages while it runs, one message out with the outcome, every
// document as bytes and the JSON documents read here, integers exactly.
"use strict";

const analysisModule = createAnalysisModule(analysisModuleSettings);

// At most one progress message every 100 ms, and always the last one and
// every change of phase or file.
let lastProgressAt = 0;
let lastPhase = -1;
globalThis.analysisProgress = (phase, done, total) => {
  const now = performance.now();
  if (phase === lastPhase && phase === 1 && done < total && now - lastProgressAt < 100) return;
  lastProgressAt = now;
  lastPhase = phase;
  postMessage({ kind: "progress", phase, done, total });
};

// JSON text read with every integer as a BigInt, so that no count or number
// of sets loses a digit to a double; other numbers are doubles, which is
// what the module wrote them from. A small reader of our own: the engine's
// JSON.parse gives a reviver the number's text only in recent browsers.
function exactJson(text) {
  let at = 0;
  const fail = () => { throw new SyntaxError(`JSON: unexpected text at ${at}`); };
  const blank = () => { while (at < text.length && " \t\r\n".includes(text[at])) at++; };
  const number = /-?(?:0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?/y;
  const string = /"(?:[^"\\]|\\.)*"/y;
  function value() {
    blank();
    const c = text[at];
    if (c === "{") {
      at++;
      const object = {};
      blank();
      if (text[at] === "}") { at++; return object; }
      for (;;) {
        blank();
        const key = value();
        if (typeof key !== "string") fail();
        blank();
        if (text[at++] !== ":") fail();
        object[key] = value();
        blank();
        const next = text[at++];
        if (next === "}") return object;
        if (next !== ",") fail();
      }
    }
    if (c === "[") {
      at++;
      const array = [];
      blank();
      if (text[at] === "]") { at++; return array; }
      for (;;) {
        array.push(value());
        blank();
        const next = text[at++];
        if (next === "]") return array;
        if (next !== ",") fail();
      }
    }
    if (c === '"') {
      string.lastIndex = at;
      const found = string.exec(text);
      if (!found) fail();
      at += found[0].length;
      return JSON.parse(found[0]);
    }
    for (const [word, meaning] of [["true", true], ["false", false], ["null", null]]) {
      if (text.startsWith(word, at)) { at += word.length; return meaning; }
    }
    number.lastIndex = at;
    const found = number.exec(text);
    if (!found) fail();
    at += found[0].length;
    return found[1] === undefined && found[2] === undefined ? BigInt(found[0]) : Number(found[0]);
  }
  const result = value();
  blank();
  if (at !== text.length) fail();
  return result;
}

// The module's memory as bytes. With threads, memory that another thread
// grew is not yet in the module's own view of it.
function heap(module) {
  const memory = module.wasmMemory;
  return memory && module.HEAPU8.buffer !== memory.buffer ? new Uint8Array(memory.buffer) : module.HEAPU8;
}

// Copies `bytes` (a Uint8Array) into the module's memory; `held` collects
// what to free once the job is done.
function inModule(module, bytes, held) {
  const at = module._malloc(bytes.length + 1);
  const memory = heap(module);
  memory.set(bytes, at);
  memory[at + bytes.length] = 0;
  held.push(at);
  return at;
}

function textInModule(module, text, held) {
  return inModule(module, new TextEncoder().encode(String(text)), held);
}

// Several files go in as their bytes one after the other and a list of
// their names and sizes.
function filesInModule(module, files, held) {
  const total = files.reduce((sum, f) => sum + f.bytes.length, 0);
  const joined = new Uint8Array(total);
  let offset = 0;
  for (const f of files) {
    joined.set(f.bytes, offset);
    offset += f.bytes.length;
  }
  const list = JSON.stringify(files.map((f) => ({ source: f.source, size: f.bytes.length })));
  return [inModule(module, joined, held), total, textInModule(module, list, held)];
}

// A job: its kind, the file's bytes and name (not for veltor; several for
// "kadris-files"), the settings as texts (turned into the JSON object the
// module reads), and the threads.
function runJob(module, job, held) {
  const text = (value) => textInModule(module, value, held);
  const settings = text(JSON.stringify(job.settings));
  switch (job.kind) {
    case "check":
      return module._analysis_check_matrix(inModule(module, job.bytes, held), job.bytes.length, text(job.source),
                                           settings);
    case "kadris":
      return module._analysis_run_kadris(inModule(module, job.bytes, held), job.bytes.length, text(job.source),
                                         settings, job.threads);
    case "kadris-files":
      return module._analysis_run_kadris_files(...filesInModule(module, job.files, held), settings, job.threads);
    case "veltor":
      return module._analysis_run_veltor(settings, job.threads);
    case "veltor-document":
      return module._analysis_veltor_document(settings);
    case "figure": {
      const [regular, bold] = faces || [[0, 0], [0, 0]];
      return module._analysis_figure(settings, regular[0], regular[1], bold[0], bold[1]);
    }
    default:
      throw new Error("unknown job " + job.kind);
  }
}

const jsonDocuments = ["json", "matrix", "skipped", "table"];
// The documents the page only offers for download.
const downloadsOnly = ["json", "text", "summary.csv", "null.csv", "paths.csv", "csv"];

// What the page shows of a document, in a form that costs its thread little
// to receive: the matrix's rows as texts of 0s and 1s, the observed paths
// as one text, a line each (length, then the names, apart by U+001F), the matrix a
// result repeats left out (the downloads hold it).
function forThePage(name, parsed) {
  if (name === "matrix") parsed.matrix = parsed.matrix.map((row) => row.join(""));
  if (name === "json") {
    for (const d of Array.isArray(parsed) ? parsed : [parsed]) {
      if (d.input) delete d.input.matrix;
      if (Array.isArray(d.paths)) {
        d.pathList = d.paths.map((p) => [p.LENGTH, ...p.SPECIES].join("\u001f")).join("\n");
        delete d.paths;
      }
    }
  }
  return parsed;
}

// The faces of the PNG and PDF pictures (regular and bold TrueType files),
// fetched the first time such a picture is asked for (a page from file://
// sends their bytes instead) and kept in the module's memory: [address,
// size] each.
let faces = null;
async function loadFaces(module, job) {
  if (faces) return;
  const files = job.faces || await Promise.all(job.faceUrls.map(async (url) => {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }));
  faces = files.map((bytes) => {
    const at = module._malloc(bytes.length);
    heap(module).set(bytes, at);
    return [at, bytes.length];
  });
}

// The run whose results the module holds for its pictures, by program: the
// job of the last kadris run that ended well, and of the last veltor run
// (whose counts go when the next one starts).
const heldRun = { kadris: null, veltor: null };

// Why a picture cannot be made now, if it cannot.
async function figureRefusal(module, job) {
  if (job.settings.format !== "svg") {
    try {
      await loadFaces(module, job);
    } catch (error) {
      return `The faces of PNG and PDF pictures did not load: ${error.message || error}`;
    }
  }
  if (heldRun[job.settings.program] !== job.runId) {
    return "These results are no longer in the analyses' memory (a run was cancelled or failed since they were " +
      "computed): run again to make their picture.";
  }
  return "";
}

onmessage = async (event) => {
  const module = await analysisModule;
  const job = event.data;
  const held = [];
  if (job.kind === "figure") {
    const refusal = await figureRefusal(module, job);
    if (refusal) {
      postMessage({ kind: "done", id: job.id, status: 2, message: refusal, documents: {}, parsed: {} });
      return;
    }
  }
  if (job.kind === "veltor") heldRun.veltor = null;
  try {
    lastPhase = -1;
    const started = performance.now();
    const status = runJob(module, job, held);
    if (status === 0 && ["kadris", "kadris-files", "veltor"].includes(job.kind)) {
      heldRun[job.kind === "veltor" ? "veltor" : "kadris"] = job.id;
    }
    const seconds = (performance.now() - started) / 1000;
    const documents = {};
    const parsed = {};
    const buffers = [];
    for (let i = 0; i < module._analysis_document_count(); i++) {
      const name = module.UTF8ToString(module._analysis_document_name(i));
      const at = module._analysis_document_data(i);
      const bytes = heap(module).slice(at, at + module._analysis_document_size(i));
      // A long document for a download goes as a Blob, which the page takes
      // without a copy on its own thread.
      if (job.asBlob || downloadsOnly.includes(name) || name === "figure") documents[name] = new Blob([bytes]);
      else {
        documents[name] = bytes;
        buffers.push(bytes.buffer);
      }
      if (jsonDocuments.includes(name) && (job.kind !== "veltor-document")) parsed[name] = forThePage(name, exactJson(new TextDecoder().decode(bytes)));
    }
    const message = status === 0 ? "" : module.UTF8ToString(module._analysis_message());
    postMessage({ kind: "done", id: job.id, status, message, documents, parsed, seconds }, buffers);
  } catch (error) {
    postMessage({ kind: "done", id: job.id, status: 1, message: "failed: " + error, documents: {}, parsed: {},
                  moduleBroken: true });
  } finally {
    held.forEach((at) => module._free(at));
  }
};

analysisModule.then(
  () => postMessage({ kind: "ready", threads: analysisThreadsAtMost }),
  (error) => postMessage({ kind: "broken", message: String(error) }));
