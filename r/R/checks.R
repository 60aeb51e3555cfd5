# Checks of the arguments of the analyses, so that bad input stops with a
# message that names the argument before anything reaches the compiled code.

# The species counts the analyses accept, from the compiled core.
species_limits <- function() .species_limits()

stop_input <- function(call, ...) stop(simpleError(paste0(...), call))

# A number as a message shows it: a whole number in full while a double holds
# it exactly (up to 2^53), anything else with a few significant digits
# ("1e+300", "2.5").
number_text <- function(x) {
  if (is.finite(x) && x == round(x) && abs(x) <= 2^53) return(format(x, scientific = FALSE, trim = TRUE))
  format(x, digits = 6, trim = TRUE)
}

# A single whole number from `lower` to `upper`, returned as a double (which
# holds every 32-bit value, the most negative one included).
whole_number <- function(x, what, lower, upper, call) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x)) {
    stop_input(call, "'", what, "' must be a single whole number")
  }
  x <- as.double(x)
  if (!is.finite(x) || x != round(x)) {
    stop_input(call, "'", what, "' must be a whole number, not ", number_text(x))
  }
  if (x < lower || x > upper) {
    stop_input(call, "'", what, "' must be from ", number_text(lower), " to ", number_text(upper), ", not ",
               number_text(x))
  }
  x
}

check_iterations <- function(iterations, call) {
  whole_number(iterations, "iterations", 1, .Machine$integer.max, call)
}

# NULL draws the seed from R's random number generator, so that set.seed()
# governs the run and replicate calls differ; any other value is the
# generator's seed itself. Classic takes a 32-bit seed; philox one from 0 to
# 2^64 - 1: a whole number up to 2^53, or its decimal digits as a string. The
# seed it draws is a whole number below 2^53 (21 bits and 32 bits), which a
# double holds exactly.
check_seed <- function(seed, generator, call) {
  if (generator == "classic") {
    if (is.null(seed)) return(as.double(sample.int(.Machine$integer.max, 1L)))
    return(whole_number(seed, "seed", -2^31, 2^31 - 1, call))
  }
  if (is.null(seed)) return((sample.int(2^21, 1L) - 1) * 2^32 + floor(stats::runif(1L) * 2^32))
  if (is.character(seed) && length(seed) == 1L && !is.na(seed) && grepl("^[0-9]{1,20}$", seed)) {
    digits <- sub("^0+(?=.)", "", seed, perl = TRUE)
    if (nchar(digits) < 20L || digits <= "18446744073709551615") return(digits)
  }
  if (is.character(seed)) {
    stop_input(call, "'seed' must be a whole number from 0 to 2^53, or the digits of one from 0 to ",
               "18446744073709551615, with generator = \"philox\"")
  }
  whole_number(seed, "seed", 0, 2^53, call)
}

# The seed as the library takes it: its decimal digits.
seed_digits <- function(seed) if (is.character(seed)) seed else sprintf("%.0f", seed)

# The null model of a run: the one given, else dyads for counts and contests
# (who met whom kept) and cells for a 0/1 matrix.
check_null <- function(null, input, call) {
  if (is.null(null)) return(if (input == "matrix") "cells" else "dyads")
  one_of(null, c("cells", "dyads"), "null", call)
}

# The most observed paths listed. Any whole number a double holds exactly
# will do: no matrix has more than 2^32 - 33 paths, and what the listing
# would need in memory is checked once the matrix is known (memory.R).
check_max_paths <- function(max_paths, call) {
  whole_number(max_paths, "max_paths", 0, 2^53, call)
}

# The bound of the batch commands: far more threads than any machine has
# processors, and few enough that starting them cannot exhaust the system.
most_threads <- 1024

# The thread count: the argument, else the option hierarchies.threads, else
# MONTE_CARLO_THREADS or the processors of the affinity mask, the last two capped
# at the bound.
check_threads <- function(threads, call) {
  if (!is.null(threads)) return(whole_number(threads, "threads", 1, most_threads, call))
  option <- getOption("hierarchies.threads")
  if (!is.null(option)) {
    return(whole_number(option, "options(hierarchies.threads)", 1, most_threads, call))
  }
  min(as.double(.configured_thread_count()), most_threads)
}

check_species_count <- function(n, what, call) {
  limits <- species_limits()
  whole_number(n, what, limits[["fewest"]], limits[["most"]], call)
}

check_theta <- function(theta, call) {
  if (!is.numeric(theta) || length(theta) != 1L || is.na(theta) || !is.finite(theta)) {
    stop_input(call, "'cell_theta' must be a single finite number")
  }
  if (theta < 0 || theta > 1) {
    stop_input(call, "'cell_theta' is a probability: from 0 to 1, not ", number_text(theta))
  }
  as.double(theta)
}

# Errors of the compiled analyses carry the user's call; interrupts pass.
run_analysis <- function(expr, call) {
  tryCatch(expr, error = function(e) stop(simpleError(conditionMessage(e), call)))
}
