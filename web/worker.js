// The page's Web Worker: runs the analyses of the WebAssembly module
// (createAnalysisModule, defined just before this script in the same
// worker, with analysisThreadsAtMost, the threads its build may run, and
// analysisModuleSettings, what the module is made with) away
// from the page, so that the page stays responsive. One message in per job,
// progress messages while it runs, one message out with the outcome and
// every document as bytes.
"use strict";

const analysisModule = createAnalysisModule(analysisModuleSettings);

// At most one progress message every 100 ms, and always the last one.
let lastProgressAt = 0;
globalThis.analysisProgress = (phase, done, total) => {
  const now = performance.now();
  if (phase === 1 && done < total && now - lastProgressAt < 100) return;
  lastProgressAt = now;
  postMessage({ kind: "progress", phase, done, total });
};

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

// A job: its kind, the file's bytes and name (not for veltor), the settings
// as texts (turned into the JSON object the module reads), and the threads.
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
    case "veltor":
      return module._analysis_run_veltor(settings, job.threads);
    default:
      throw new Error("unknown job " + job.kind);
  }
}

onmessage = async (event) => {
  const module = await analysisModule;
  const job = event.data;
  const held = [];
  try {
    const started = performance.now();
    const status = runJob(module, job, held);
    const seconds = (performance.now() - started) / 1000;
    const documents = {};
    const buffers = [];
    for (let i = 0; i < module._analysis_document_count(); i++) {
      const name = module.UTF8ToString(module._analysis_document_name(i));
      const at = module._analysis_document_data(i);
      const bytes = heap(module).slice(at, at + module._analysis_document_size(i));
      documents[name] = bytes;
      buffers.push(bytes.buffer);
    }
    const message = status === 0 ? "" : module.UTF8ToString(module._analysis_message());
    postMessage({ kind: "done", id: job.id, status, message, documents, seconds }, buffers);
  } catch (error) {
    postMessage({ kind: "done", id: job.id, status: 1, message: "failed: " + error, documents: {}, moduleBroken: true });
  } finally {
    held.forEach((at) => module._free(at));
  }
};

analysisModule.then(
  () => postMessage({ kind: "ready", threads: analysisThreadsAtMost }),
  (error) => postMessage({ kind: "broken", message: String(error) }));
