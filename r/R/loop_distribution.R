# loop_distribution(): the simulation of veltor, with its print, summary and
# plot methods.

loop_distribution <- function(species, iterations = 1000, theta, seed = -1, threads = NULL) {
  call <- match.call()
  if (missing(species)) stop_input(call, "'species' is missing: give the number of species")
  if (missing(theta)) stop_input(call, "'theta' is missing: give the probability that a cell is 1")
  species <- check_species_count(species, "species", call)
  iterations <- check_iterations(iterations, call)
  theta <- check_theta(theta, call)
  seed <- check_seed(seed, call)
  threads <- check_threads(threads, call)

  result <- run_analysis(.simulate_loops(species, iterations, theta, seed, threads), call)
  structure(
    list(
      distribution = as.data.frame(result$distribution),
      call = call,
      species = as.integer(species),
      iterations = as.integer(iterations),
      theta = result$theta,
      seed = seed,
      threads = as.integer(result$threads)
    ),
    class = "loop_distribution"
  )
}

# Per loop length, from the tallies: the possible sets, the matrices with at
# least one loop and the mean number of loops in a matrix.
loop_overview <- function(x) {
  d <- x$distribution
  first <- !duplicated(d$L)
  lengths <- d$L[first]
  by_length <- factor(d$L, levels = lengths)
  data.frame(
    L = lengths,
    COUNT = d$COUNT[first],
    WITH_LOOPS = as.vector(tapply(d$MATRICES * (d$LOOPS > 0), by_length, sum)),
    MEAN_LOOPS = as.vector(tapply(as.double(d$LOOPS) * d$MATRICES, by_length, sum)) / x$iterations
  )
}

print.loop_distribution <- function(x, digits = getOption("digits"), ...) {
  cat("Loops in random competition matrices of ", x$species, " species\n", sep = "")
  cat("THETA = ", format(x$theta, digits = 9), ": ", x$iterations, " matrices (seed ", x$seed, ", ",
      threads_text(x$threads), ")\n\n", sep = "")
  print(loop_overview(x), digits = digits, row.names = FALSE)
  cat("\nThe probability of each number of loops is in $distribution.\n")
  invisible(x)
}

summary.loop_distribution <- function(object, ...) {
  structure(
    list(
      call = object$call,
      species = object$species,
      iterations = object$iterations,
      theta = object$theta,
      seed = object$seed,
      threads = object$threads,
      overview = loop_overview(object),
      occurred = object$distribution[object$distribution$MATRICES > 0, , drop = FALSE]
    ),
    class = "summary.loop_distribution"
  )
}

print.summary.loop_distribution <- function(x, digits = getOption("digits"), ...) {
  cat("Call: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat(x$species, " species, THETA = ", format(x$theta, digits = 9), ", ", x$iterations,
      " random matrices, seed ", x$seed, ", ", threads_text(x$threads), "\n\n", sep = "")
  cat("L: loop length, COUNT: possible sets of L + 1 species,\n",
      "WITH_LOOPS: matrices with a loop, MEAN_LOOPS: loops in a matrix on average\n", sep = "")
  print(x$overview, digits = digits, row.names = FALSE)
  cat("\nThe numbers of loops that occurred (LOOPS in a matrix, held by MATRICES):\n")
  print(x$occurred, digits = digits, row.names = FALSE)
  invisible(x)
}

plot.loop_distribution <- function(x, ...) {
  d <- x$distribution[x$distribution$MATRICES > 0, , drop = FALSE]
  lengths <- unique(x$distribution$L)
  panels <- lapply(split(d, factor(d$L, levels = lengths)), function(bars) {
    list(count = bars$LOOPS, probability = bars$PROBABILITY)
  })
  distribution_panels(panels, lengths, NULL, NULL, title = "loop length %d",
                      xlab = "loops in a matrix", ...)
  invisible(x)
}
