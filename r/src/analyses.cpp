// The bridge between R and the analyses of core/: R values in, plain R lists
// out. Every number is the one core computes; nothing here does arithmetic on
// it. A run is watched through a RunControl whose poll looks for a user
// interrupt (Ctrl-C, Esc) on the calling thread; an interrupt throws out of
// the run, the engine stops and joins its workers before the exception
// leaves it, and R then raises its own interrupt condition. A run that lasts
// hands its progress to an R function of the caller's, on the same thread.
#include <Rcpp.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "compute/parallel_iterations.h"
#include "core/loop_analysis.h"
#include "core/path_analysis.h"
#include "interruptible_run.h"

// Rcpp::checkUserInterrupt runs R_CheckUserInterrupt inside R_ToplevelExec,
// so that R's long jump of an interrupt ends there instead of crossing the
// engine's frames, and throws Rcpp's interrupt exception instead; the
// function's END_RCPP turns that back into R's interrupt. It also lets R
// process its events, which costs far more than a look at the clock: a few
// hundredths of a second between checks are prompt enough.
core::RunControl interruptible_run(int threads, SEXP report, double delay) {
  core::RunControl control;
  control.threads = threads;
  control.poll = [last = std::chrono::steady_clock::now()]() mutable {
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(20)) return;
    last = now;
    Rcpp::checkUserInterrupt();
  };
  if (!Rf_isNull(report)) {
    // Nothing for the first `delay` seconds, then at most ten reports a
    // second. Rcpp evaluates the call under R's unwind protection: an error
    // or interrupt in it leaves the run as a C++ exception, as the poll's does.
    const auto start = std::chrono::steady_clock::now();
    const auto first = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(delay));
    control.progress = [reporter = Rcpp::Function(report), next = first](int32_t done) mutable {
      const auto now = std::chrono::steady_clock::now();
      if (now < next) return;
      next = now + std::chrono::milliseconds(100);
      reporter(static_cast<double>(done));
    };
    // The count of a large observed matrix reports its branches finished
    // and in all, as a second argument, the same way.
    control.counting = [reporter = Rcpp::Function(report), next = first](int64_t done, int64_t total) mutable {
      const auto now = std::chrono::steady_clock::now();
      if (now < next) return;
      next = now + std::chrono::milliseconds(100);
      reporter(static_cast<double>(done), static_cast<double>(total));
    };
  }
  return control;
}

namespace {

const char* fault_kind(core::FaultKind kind) {
  switch (kind) {
    case core::FaultKind::invalid_operation:
      return "invalid operation";
    case core::FaultKind::divide_by_zero:
      return "division by zero";
    case core::FaultKind::overflow:
      break;
  }
  return "overflow";
}

[[noreturn]] void stop_for_fault(const core::ArithmeticFault& fault) {
  Rcpp::stop("floating-point %s in step %d of the analysis (length %d, count %d)", fault_kind(fault.kind),
             static_cast<int>(fault.step), static_cast<int>(fault.length), static_cast<int>(fault.item));
}

// Runs an analysis and turns its refusals and faults into R errors with a
// message of their own; an interrupt passes through untouched.
template <class Analysis>
auto guarded(Analysis&& analysis) {
  try {
    return analysis();
  } catch (const core::ArithmeticFault& fault) {
    stop_for_fault(fault);
  } catch (const std::invalid_argument& refused) {
    Rcpp::stop(std::string(refused.what()));
  } catch (const core::Cancelled& cancelled) {
    Rcpp::stop(std::string(cancelled.what()));
  }
}

// The 0/1 cells as core's table; the species count is core's to check.
core::CompetitionTable competition_table(const Rcpp::IntegerMatrix& cells) {
  const int n = cells.nrow();
  if (cells.ncol() != n) Rcpp::stop("the competition matrix must be square");
  core::CompetitionTable table(n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) table(i, j) = cells(i - 1, j - 1);
  }
  return table;
}

// Counts are 64-bit in core; within R's integer range (always, for the
// species counts core takes) they become integers, else doubles, which hold
// them exactly up to 2^53.
SEXP count_vector(const std::vector<int64_t>& counts) {
  bool fits = true;
  for (int64_t c : counts) {
    fits = fits && c > std::numeric_limits<int>::min() && c <= std::numeric_limits<int>::max();
  }
  if (fits) return Rcpp::IntegerVector(counts.begin(), counts.end());
  return Rcpp::NumericVector(counts.begin(), counts.end());
}

// Exact counts (beyond 60 species they pass 2^63) as integers where R's
// integers hold them all, else as the nearest doubles.
SEXP count_vector(const std::vector<core::ExactCount>& counts) {
  bool fits = true;
  for (const core::ExactCount& c : counts) fits = fits && c <= std::numeric_limits<int>::max();
  if (fits) {
    Rcpp::IntegerVector values(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) values[static_cast<R_xlen_t>(i)] = static_cast<int>(counts[i]);
    return values;
  }
  Rcpp::NumericVector values(counts.size());
  for (std::size_t i = 0; i < counts.size(); ++i) values[static_cast<R_xlen_t>(i)] = core::to_double(counts[i]);
  return values;
}

}  // namespace

// [[Rcpp::export(.species_limits)]]
Rcpp::IntegerVector species_limits() {
  return Rcpp::IntegerVector::create(Rcpp::_["fewest"] = core::kFewestSpecies,
                                     Rcpp::_["most"] = core::kMostSpecies);
}

// [[Rcpp::export(.configured_thread_count)]]
int configured_thread_count() { return compute::configured_thread_count(); }

// The generator by name and the seed as its decimal digits (a philox seed
// may pass what a double holds), both checked in R.
static core::Sampling sampling_of(const std::string& generator, const std::string& seed) {
  core::Sampling sampling;
  const auto named = core::generator_named(generator);
  if (!named) Rcpp::stop("unknown generator");
  sampling.generator = *named;
  if (sampling.generator == core::Generator::philox) {
    sampling.counter_seed = std::stoull(seed);
  } else {
    sampling.classic_seed = static_cast<int32_t>(std::stol(seed));
  }
  return sampling;
}

// The cells are 0/1 integers and the counts whole numbers in range, all
// checked in R; the counts come as doubles, since R's integers leave out the
// most negative seed, and the most paths listed may pass 2^31. Species are
// numbered from 1 in the paths handed back. `report` is an R function of the
// iterations done, or NULL for no progress.
// [[Rcpp::export(.analyse_paths)]]
Rcpp::List analyse_paths(Rcpp::IntegerMatrix cells, double iterations_, std::string seed_, std::string generator,
                         std::string null, double threads_, double max_paths_, SEXP report = R_NilValue,
                         double report_delay = 2) {
  const auto iterations = static_cast<int32_t>(iterations_);
  core::Sampling sampling = sampling_of(generator, seed_);
  const auto model = core::null_model_named(null);
  if (!model) Rcpp::stop("unknown null model");
  sampling.null = *model;
  const auto threads = static_cast<int>(threads_);
  if (!(max_paths_ >= 0 && max_paths_ <= 0x1p53)) Rcpp::stop("the most paths listed must be from 0 to 2^53");
  const auto max_paths = static_cast<std::size_t>(max_paths_);
  const core::PathAnalysis analysis = guarded([&] {
    return core::analyse_paths(competition_table(cells), iterations, sampling,
                               interruptible_run(threads, report, report_delay), max_paths);
  });

  std::vector<int> length;
  std::vector<double> total;
  std::vector<double> theta;
  std::vector<core::ExactCount> observed;
  std::vector<double> mean;
  std::vector<double> at_least;
  std::vector<int64_t> reaching;
  std::vector<double> p_value;
  std::vector<double> exact_mean;
  std::vector<int> null_length;
  std::vector<int64_t> null_paths;
  std::vector<int64_t> null_matrices;
  std::vector<double> null_probability;
  for (const core::PathLength& row : analysis.lengths) {
    length.push_back(row.length);
    total.push_back(row.total);
    theta.push_back(row.theta);
    observed.push_back(row.observed);
    mean.push_back(row.mean);
    at_least.push_back(row.at_least_observed);
    reaching.push_back(row.reaching_observed);
    p_value.push_back(row.p_value);
    exact_mean.push_back(row.exact_mean);
    for (const core::Occurrence& bar : row.null) {
      null_length.push_back(row.length);
      null_paths.push_back(bar.count);
      null_matrices.push_back(bar.matrices);
      null_probability.push_back(guarded([&] { return core::share_of_iterations(bar.matrices, iterations); }));
    }
  }

  Rcpp::List paths(analysis.paths.size());
  for (std::size_t p = 0; p < analysis.paths.size(); ++p) {
    paths[static_cast<R_xlen_t>(p)] = Rcpp::IntegerVector(analysis.paths[p].begin(), analysis.paths[p].end());
  }

  return Rcpp::List::create(
      Rcpp::_["fill"] = analysis.fill, Rcpp::_["threads"] = analysis.threads, Rcpp::_["p_global"] = analysis.p_global,
      // Exact as a double up to 2^53 (a complete hierarchy of 53 species), else the nearest one.
      Rcpp::_["paths_found"] = core::to_double(analysis.paths_found),
      Rcpp::_["listing_complete"] = analysis.listing_complete,
      Rcpp::_["summary"] = Rcpp::List::create(
          Rcpp::_["length"] = length, Rcpp::_["count"] = total, Rcpp::_["path_theta"] = theta,
          Rcpp::_["m"] = count_vector(observed), Rcpp::_["mean"] = mean, Rcpp::_["exact_mean"] = exact_mean,
          Rcpp::_["p_at_least_m"] = at_least, Rcpp::_["n_at_least_m"] = count_vector(reaching),
          Rcpp::_["p_value"] = p_value),
      Rcpp::_["null"] = Rcpp::List::create(Rcpp::_["length"] = null_length,
                                           Rcpp::_["paths"] = count_vector(null_paths),
                                           Rcpp::_["matrices"] = count_vector(null_matrices),
                                           Rcpp::_["probability"] = null_probability),
      Rcpp::_["paths"] = paths);
}

// M(L) for L = 1..N-1 without a listing, as doubles (a count can pass 2^31):
// what a listing of the observed paths would hold.
// [[Rcpp::export(.observed_path_counts)]]
Rcpp::NumericVector observed_path_counts(Rcpp::IntegerMatrix cells) {
  const core::ObservedPaths observed = guarded([&] {
    return core::observe_paths(competition_table(cells), 0, interruptible_run(1, R_NilValue, 0));
  });
  // Exact counts, as the nearest doubles beyond 2^53.
  Rcpp::NumericVector counts(observed.counts.size());
  for (std::size_t l = 0; l < observed.counts.size(); ++l) counts[static_cast<R_xlen_t>(l)] = core::to_double(observed.counts[l]);
  return counts;
}

// theta arrives as R's double and is rounded once more, to single precision:
// the value veltor's THETA field holds. `report` as for the paths.
// [[Rcpp::export(.simulate_loops)]]
Rcpp::List simulate_loops(double n_, double iterations_, double theta, std::string seed_, std::string generator,
                          double threads_, SEXP report = R_NilValue, double report_delay = 2) {
  const auto n = static_cast<int32_t>(n_);
  const auto iterations = static_cast<int32_t>(iterations_);
  const core::Sampling sampling = sampling_of(generator, seed_);
  const auto threads = static_cast<int>(threads_);
  const float single_theta = static_cast<float>(theta);
  const core::LoopDistribution distribution = guarded([&] {
    return core::simulate_loops(n, iterations, single_theta, sampling, interruptible_run(threads, report, report_delay));
  });

  std::vector<int> length;
  std::vector<int64_t> loops;
  std::vector<core::ExactCount> possible;
  std::vector<int64_t> matrices;
  std::vector<double> probability;
  for (const core::LoopLength& row : distribution.lengths) {
    // No loops first, then every other number of loops that occurred.
    const auto add = [&](int64_t loop_count, int64_t held) {
      length.push_back(row.length);
      loops.push_back(loop_count);
      possible.push_back(row.possible);
      matrices.push_back(held);
      probability.push_back(guarded([&] {
        return static_cast<double>(
            core::loop_probability(held, iterations, 0, row.length, static_cast<int32_t>(loop_count)));
      }));
    };
    add(0, row.without_loops);
    for (const core::Occurrence& bar : row.with_loops) add(bar.count, bar.matrices);
  }

  return Rcpp::List::create(
      Rcpp::_["theta"] = static_cast<double>(distribution.theta), Rcpp::_["threads"] = distribution.threads,
      Rcpp::_["distribution"] = Rcpp::List::create(
          Rcpp::_["length"] = length, Rcpp::_["loops"] = count_vector(loops),
          Rcpp::_["count"] = count_vector(possible), Rcpp::_["matrices"] = count_vector(matrices),
          Rcpp::_["probability"] = probability));
}
