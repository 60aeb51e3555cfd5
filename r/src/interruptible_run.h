// The run control of the package's analyses: a poll for a user interrupt on
// the calling thread, and progress handed to an R function (see analyses.cpp).
#pragma once

#include <Rcpp.h>

#include "core/run_control.h"

core::RunControl interruptible_run(int threads, SEXP report, double delay);
