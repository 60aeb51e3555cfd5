# Checks of the arguments of the analyses, so that bad input stops with a
# message that names the argument before anything reaches the compiled code.

# The species counts the analyses accept, from the compiled core.
species_limits <- function() .species_limits()

stop_input <- function(call, ...) stop(simpleError(paste0(...), call))

# A single whole number from `lower` to `upper`, returned as a double (which
# holds every 32-bit value, the most negative one included).
whole_number <- function(x, what, lower, upper, call) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x)) {
    stop_input(call, "'", what, "' must be a single whole number")
  }
  x <- as.double(x)
  if (!is.finite(x) || x != round(x)) {
    stop_input(call, "'", what, "' must be a whole number, not ", format(x, digits = 17))
  }
  if (x < lower || x > upper) {
    stop_input(call, "'", what, "' must be from ", format(lower, scientific = FALSE), " to ",
               format(upper, scientific = FALSE), ", not ", format(x, scientific = FALSE))
  }
  x
}

check_iterations <- function(iterations, call) {
  whole_number(iterations, "iterations", 1, .Machine$integer.max, call)
}

check_seed <- function(seed, call) {
  whole_number(seed, "seed", -2^31, 2^31 - 1, call)
}

# The most observed paths listed. Any whole number a double holds exactly
# will do: no matrix has more than 2^32 - 33 paths.
check_max_paths <- function(max_paths, call) {
  whole_number(max_paths, "max_paths", 0, 2^53, call)
}

# NULL asks for every processor (or MONTE_CARLO_THREADS when set). The bound
# is the batch commands' own: far more threads than any machine has
# processors, and few enough that starting them cannot exhaust the system.
check_threads <- function(threads, call) {
  if (is.null(threads)) return(as.double(.configured_thread_count()))
  whole_number(threads, "threads", 1, 1024, call)
}

check_species_count <- function(n, what, call) {
  limits <- species_limits()
  whole_number(n, what, limits[["fewest"]], limits[["most"]], call)
}

# One set of species names from the dimnames: both given must agree, one
# given serves for both, none gives "1".."N". A data frame's automatic row
# names count as none.
species_names <- function(row_names, column_names, n, call) {
  given <- Filter(Negate(is.null), list(rows = row_names, columns = column_names))
  if (length(given) == 2L && !identical(given$rows, given$columns)) {
    stop_input(call, "the row names and column names of 'm' differ: ",
               "name the species the same way, in the same order, on both sides ",
               "(or remove one set of names)")
  }
  if (length(given) == 0L) return(as.character(seq_len(n)))
  names <- as.character(given[[1L]])
  if (anyNA(names) || any(names == "")) stop_input(call, "every species in 'm' needs a name")
  if (anyDuplicated(names)) {
    stop_input(call, "species names in 'm' must be distinct; repeated: ",
               paste(unique(names[duplicated(names)]), collapse = ", "))
  }
  names
}

# The observed matrix as a square integer matrix of 0/1 cells with the
# species names as its dimnames.
competition_matrix <- function(m, call) {
  row_names <- rownames(m)
  if (is.data.frame(m)) {
    if (.row_names_info(m) < 0L) row_names <- NULL
    kinds <- vapply(m, function(column) is.numeric(column) || is.logical(column), logical(1))
    if (!all(kinds)) {
      stop_input(call, "every column of the data frame 'm' must be numeric or logical; not: ",
                 paste(names(m)[!kinds], collapse = ", "))
    }
    m <- as.matrix(m)
  }
  if (!is.matrix(m) || !(is.numeric(m) || is.logical(m))) {
    stop_input(call, "'m' must be a numeric, integer or logical matrix, or a data frame, of 0/1 cells")
  }
  if (nrow(m) != ncol(m)) {
    stop_input(call, "'m' must be square (one row and one column per species), not ", nrow(m), " x ", ncol(m))
  }
  n <- nrow(m)
  limits <- species_limits()
  if (n < limits[["fewest"]] || n > limits[["most"]]) {
    stop_input(call, "'m' must have from ", limits[["fewest"]], " to ", limits[["most"]],
               " species, not ", n)
  }
  names <- species_names(row_names, colnames(m), n, call)
  if (anyNA(m)) {
    at <- which(is.na(m), arr.ind = TRUE)[1L, ]
    stop_input(call, "'m' has a missing cell at row ", at[[1L]], ", column ", at[[2L]])
  }
  bad <- !(m == 0 | m == 1)
  if (any(bad)) {
    at <- which(bad, arr.ind = TRUE)[1L, ]
    stop_input(call, "every cell of 'm' must be 0 or 1; row ", at[[1L]], ", column ", at[[2L]],
               " holds ", format(m[at[[1L]], at[[2L]]], digits = 17))
  }
  cells <- matrix(as.integer(m), n, n, dimnames = list(names, names))
  cells
}

check_theta <- function(theta, call) {
  if (missing(theta)) stop_input(call, "'theta' is missing: give the probability that a cell is 1")
  if (!is.numeric(theta) || length(theta) != 1L || is.na(theta) || !is.finite(theta)) {
    stop_input(call, "'theta' must be a single finite number")
  }
  if (theta < 0 || theta > 1) stop_input(call, "'theta' is a probability: from 0 to 1, not ", theta)
  as.double(theta)
}

# Errors of the compiled analyses carry the user's call; interrupts pass.
run_analysis <- function(expr, call) {
  tryCatch(expr, error = function(e) stop(simpleError(conditionMessage(e), call)))
}
