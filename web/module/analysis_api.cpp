// The module's C API for the page's Web Worker: a run takes the file's bytes
// (none for veltor) and the settings as a JSON object of texts as typed on
// the page, and leaves its documents here for the worker to copy out, one
// by one, by index. Progress goes to the worker's JavaScript as the run goes.
#include <emscripten.h>
#include <emscripten/heap.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/length_tally.h"
#include "web/module/run_outputs.h"

namespace {

// The outputs of the last call, kept until the next one.
web::RunOutputs last;

// Tells the worker how far the run is: `phase` 0 while the observed matrix
// is searched (`done` of `total` branches of the count, 0 of 0 before it
// reports), 1 for the random matrices (`done` of `total`).
EM_JS(void, report_progress, (int phase, int done, int total), {
  if (typeof globalThis.analysisProgress === "function") globalThis.analysisProgress(phase, done, total);
});

core::RunControl control_for(int threads, int32_t total) {
  core::RunControl control;
  control.threads = threads;
  control.progress = [total](int32_t iteration) { report_progress(1, iteration, total); };
  // At most ten reports a second of the count, and always its last.
  control.counting = [last = std::chrono::steady_clock::time_point{}](int64_t done, int64_t branches) mutable {
    const auto now = std::chrono::steady_clock::now();
    if (done < branches && now - last < std::chrono::milliseconds(100)) return;
    last = now;
    report_progress(0, static_cast<int>(std::min<int64_t>(done, INT32_MAX)),
                    static_cast<int>(std::min<int64_t>(branches, INT32_MAX)));
  };
  return control;
}

int finished(web::RunOutputs outputs) {
  last = std::move(outputs);
  return static_cast<int>(last.outcome);
}

// The settings object the worker sends; a missing text is empty.
class Settings {
 public:
  explicit Settings(const char* json)
      : json_(nlohmann::json::parse(json == nullptr ? "{}" : json, nullptr, false)) {
    if (!json_.is_object()) json_ = nlohmann::json::object();
  }
  std::string text(const char* key) const {
    const auto found = json_.find(key);
    return found != json_.end() && found->is_string() ? found->get<std::string>() : std::string();
  }
  bool flag(const char* key) const {
    const auto found = json_.find(key);
    return found != json_.end() && found->is_boolean() && found->get<bool>();
  }
  bool has(const char* key) const { return json_.contains(key) && json_[key].is_string(); }

  web::Observations observations() const { return {text("form"), text("rule")}; }
  web::PictureSettings picture() const {
    return {has("title"), text("title"), flag("noTitle"), flag("noCaption"), text("maxLength"), flag("allPanels")};
  }
  web::FigureSettings figure() const {
    const std::string file = text("file");
    return {text("program"),  static_cast<int>(std::strtol(file.c_str(), nullptr, 10)),
            text("format"),   picture(),
            text("width"),    has("widthUnit") ? text("widthUnit") : std::string("mm"),
            text("fontSize"), text("resolution"),
            flag("screen")};
  }
  web::IndexSettings index_settings() const {
    return {flag("indices"), text("indexIterations"), has("scores") ? text("scores") : std::string("pij")};
  }
  // The iteration count for the progress bar; the run itself reads the text.
  int32_t iterations_hint() const {
    const std::string t = text("iterations");
    char* end = nullptr;
    const long long value = std::strtoll(t.c_str(), &end, 10);
    return value > 0 && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
  }

 private:
  nlohmann::json json_;
};

// The most threads of a veltor run of `species` whose tallies fit in half
// the module's memory (the other half for the documents): a thread's tally
// holds at most kDenseCounts counts of 8 bytes for each length, however the
// matrices fall. Never fewer than one; an unreadable count leaves `threads`.
int veltor_threads_fitting(const std::string& species_text, int threads) {
  const long long species = std::strtoll(species_text.c_str(), nullptr, 10);
  if (species < 2) return threads;
  const double per_thread = static_cast<double>(species - 1) * core::LengthTally::kDenseCounts * 8.0;
  const double room = static_cast<double>(emscripten_get_heap_max()) / 2;
  return std::max(1, std::min(threads, static_cast<int>(room / per_thread)));
}

std::string_view bytes_of(const char* bytes, int size) {
  return std::string_view(bytes, static_cast<std::size_t>(size));
}

// The settings of a kadris run, for one file or several.
web::KadrisSettings kadris_settings(const Settings& s) {
  return {s.text("iterations"), s.text("seed"),    s.text("generator"), s.text("null"),
          s.text("maxPaths"),   s.observations(), s.picture(),         s.index_settings()};
}

}  // namespace

extern "C" {

// Reads a file as kadris-batch reads it (settings: form, rule); the document
// "matrix" describes it. Returns the outcome's status (0, or 2 with the
// message).
EMSCRIPTEN_KEEPALIVE int analysis_check_matrix(const char* bytes, int size, const char* source, const char* settings) {
  return finished(web::check_matrix(bytes_of(bytes, size), source, Settings(settings).observations()));
}

// kadris-batch on the file's bytes with `threads` threads (settings:
// iterations, seed, generator, null, maxPaths, form, rule, title, noTitle,
// noCaption, maxLength, allPanels, and for the dominance indices "indices"
// true, indexIterations, scores).
// Returns 0 (done), 1 (failed), 2 (refused) or 130 (cancelled).
EMSCRIPTEN_KEEPALIVE int analysis_run_kadris(const char* bytes, int size, const char* source, const char* settings,
                                             int threads) {
  report_progress(0, 0, 0);
  const Settings s(settings);
  const web::KadrisSettings run = kadris_settings(s);
  return finished(web::run_kadris(bytes_of(bytes, size), source, run, control_for(threads, s.iterations_hint())));
}

// veltor-batch (settings: species, iterations, theta, seed, generator,
// title, noTitle, noCaption, maxLength).
EMSCRIPTEN_KEEPALIVE int analysis_run_veltor(const char* settings, int threads) {
  const Settings s(settings);
  threads = veltor_threads_fitting(s.text("species"), threads);
  const web::VeltorSettings run{s.text("species"), s.text("iterations"), s.text("theta"), s.text("seed"),
                                s.text("generator"), s.picture()};
  return finished(web::run_veltor(run, control_for(threads, s.iterations_hint())));
}

// kadris-batch --keep-going on several files, their bytes one after the
// other in `bytes`, `list` the JSON array of their names and sizes
// ([{"source": ..., "size": ...}, ...]) in the same order; progress phase 2
// says which file starts (`done` of `total`).
EMSCRIPTEN_KEEPALIVE int analysis_run_kadris_files(const char* bytes, int size, const char* list, const char* settings,
                                                   int threads) {
  report_progress(0, 0, 0);
  const Settings s(settings);
  const web::KadrisSettings run = kadris_settings(s);
  std::vector<web::SourceFile> files;
  std::size_t offset = 0;
  const nlohmann::json sources = nlohmann::json::parse(list == nullptr ? "[]" : list, nullptr, false);
  if (!sources.is_array()) return finished(web::RunOutputs{web::Outcome::failed, "failed: no list of files", {}});
  for (const auto& entry : sources) {
    const auto length = entry.value("size", std::size_t{0});
    if (offset + length > static_cast<std::size_t>(size)) {
      return finished(web::RunOutputs{web::Outcome::failed, "failed: the files' sizes exceed their bytes", {}});
    }
    files.push_back({entry.value("source", std::string()), bytes_of(bytes + offset, static_cast<int>(length))});
    offset += length;
  }
  return finished(web::run_kadris_files(files, run, control_for(threads, s.iterations_hint()),
                                        [](int file, int count) { report_progress(2, file, count); }));
}

// A long document of the last veltor run (settings: document, one of json,
// text, csv), made now.
EMSCRIPTEN_KEEPALIVE int analysis_veltor_document(const char* settings) {
  // The room the module's memory may still grow to.
  const double memory = static_cast<double>(emscripten_get_heap_max()) - static_cast<double>(emscripten_get_heap_size());
  return finished(web::veltor_document(Settings(settings).text("document"), memory));
}

// A picture of the last kadris or veltor run that ended well as a file
// (settings: program kadris or veltor, file, format svg, png or pdf, title,
// noTitle, noCaption, allPanels, width, widthUnit mm or in, fontSize,
// resolution, and screen true for the page's picture too, document
// "screen"), the text in the faces given (TrueType files, for PNG and PDF;
// none for SVG). Returns 0, or 2 with the reason.
EMSCRIPTEN_KEEPALIVE int analysis_figure(const char* settings, const unsigned char* regular, int regular_size,
                                         const unsigned char* bold, int bold_size) {
  const auto face = [](const unsigned char* bytes, int size) {
    return std::span<const unsigned char>(bytes, bytes == nullptr ? 0 : static_cast<std::size_t>(size));
  };
  return finished(web::figure(Settings(settings).figure(), {face(regular, regular_size), face(bold, bold_size)}));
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
