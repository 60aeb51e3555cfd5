// The module's C API for the page's Web Worker: a run takes the matrix
// file's bytes (or veltor's settings) and the settings as text, and leaves
// its documents here for the worker to copy out, one by one, by index.
// Progress goes to the worker's JavaScript as the run goes.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/module/run_outputs.h"

namespace {

// The outputs of the last call, kept until the next one.
web::RunOutputs last;

// Tells the worker how far the run is: `phase` 0 while the observed matrix
// is searched, 1 for the random matrices (`done` of `total`).
EM_JS(void, report_progress, (int phase, int done, int total), {
  if (typeof globalThis.analysisProgress === "function") globalThis.analysisProgress(phase, done, total);
});

core::RunControl control_for(int threads, int32_t total) {
  core::RunControl control;
  control.threads = threads;
  control.progress = [total](int32_t iteration) { report_progress(1, iteration, total); };
  return control;
}

int finished(web::RunOutputs outputs) {
  last = std::move(outputs);
  return static_cast<int>(last.outcome);
}

std::string text(const char* c) { return c == nullptr ? std::string() : std::string(c); }

// The iteration count for the progress bar; the run itself reads the text.
int32_t iterations_hint(const char* iterations) {
  const std::string t = text(iterations);
  char* end = nullptr;
  const long long value = std::strtoll(t.c_str(), &end, 10);
  return value > 0 && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

}  // namespace

extern "C" {

// Checks a matrix file; the document "matrix" describes it. Returns the
// outcome's status (0, or 2 with the message).
EMSCRIPTEN_KEEPALIVE int analysis_check_matrix(const char* bytes, int size, const char* source) {
  return finished(web::check_matrix(std::string_view(bytes, static_cast<std::size_t>(size)), text(source)));
}

// kadris-batch on the matrix file's bytes with `threads` threads. Returns
// 0 (done), 1 (failed), 2 (refused) or 130 (cancelled).
EMSCRIPTEN_KEEPALIVE int analysis_run_kadris(const char* bytes, int size, const char* source, const char* iterations,
                                             const char* seed, const char* max_paths, int threads) {
  report_progress(0, 0, 0);
  const web::KadrisSettings settings{text(iterations), text(seed), text(max_paths)};
  return finished(web::run_kadris(std::string_view(bytes, static_cast<std::size_t>(size)), text(source), settings,
                                  control_for(threads, iterations_hint(iterations))));
}

// veltor-batch with the settings given.
EMSCRIPTEN_KEEPALIVE int analysis_run_veltor(const char* species, const char* iterations, const char* theta,
                                             const char* seed, int threads) {
  const web::VeltorSettings settings{text(species), text(iterations), text(theta), text(seed)};
  return finished(web::run_veltor(settings, control_for(threads, iterations_hint(iterations))));
}

// The message of the last call when it did not end with 0.
EMSCRIPTEN_KEEPALIVE const char* analysis_message() { return last.message.c_str(); }

EMSCRIPTEN_KEEPALIVE int analysis_document_count() { return static_cast<int>(last.documents.size()); }
EMSCRIPTEN_KEEPALIVE const char* analysis_document_name(int i) {
  return last.documents.at(static_cast<std::size_t>(i)).first.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* analysis_document_data(int i) {
  return last.documents.at(static_cast<std::size_t>(i)).second.data();
}
EMSCRIPTEN_KEEPALIVE int analysis_document_size(int i) {
  return static_cast<int>(last.documents.at(static_cast<std::size_t>(i)).second.size());
}

}  // extern "C"
