# loop_distribution(): the simulation of strict hierarchies (loops) in random
# competition matrices, with its print and summary methods.

loop_distribution <- function(species, cell_theta, iterations = 1000, seed = NULL, threads = NULL,
                              generator = c("philox", "classic")) {
  call <- match.call()
  if (missing(species)) stop_input(call, "'species' is missing: give the number of species")
  if (missing(cell_theta)) stop_input(call, "'cell_theta' is missing: give the probability that a cell is 1")
  species <- check_species_count(species, "species", call)
  cell_theta <- check_theta(cell_theta, call)
  iterations <- check_iterations(iterations, call)
  threads <- check_threads(threads, call)
  generator <- one_of(generator, c("philox", "classic"), "generator", call)
  # Last, so that a call refused leaves R's generator as it was.
  seed <- check_seed(seed, generator, call)

  result <- with_progress(iterations, "random matrices", function(report) {
    run_analysis(.simulate_loops(species, iterations, cell_theta, seed_digits(seed), generator, threads, report,
                                 progress_delay), call)
  })
  structure(
    list(
      distribution = as.data.frame(result$distribution),
      call = call,
      species = as.integer(species),
      iterations = as.integer(iterations),
      cell_theta = result$theta,
      seed = seed,
      generator = generator,
      threads = as.integer(result$threads)
    ),
    class = "loop_distribution"
  )
}

# Per loop length, from the tallies: the possible sets, the matrices with at
# least one loop and the mean number of loops in a matrix.
loop_overview <- function(x) {
  d <- x$distribution
  first <- !duplicated(d$length)
  lengths <- d$length[first]
  by_length <- factor(d$length, levels = lengths)
  data.frame(
    length = lengths,
    count = d$count[first],
    with_loops = as.vector(tapply(d$matrices * (d$loops > 0), by_length, sum)),
    mean_loops = as.vector(tapply(as.double(d$loops) * d$matrices, by_length, sum)) / x$iterations
  )
}

print.loop_distribution <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("Loops in random competition matrices of ", x$species, " species\n", sep = "")
  cat("cell probability cell_theta = ", format(x$cell_theta, digits = 9), ": ", x$iterations,
      " matrices (generator ", x$generator, ", seed ", seed_text(x$seed), ", ",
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
      cell_theta = object$cell_theta,
      seed = object$seed,
      generator = object$generator,
      threads = object$threads,
      overview = loop_overview(object),
      occurred = object$distribution[object$distribution$matrices > 0, , drop = FALSE]
    ),
    class = "summary.loop_distribution"
  )
}

print.summary.loop_distribution <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("Call: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat(x$species, " species, cell_theta = ", format(x$cell_theta, digits = 9), ", ", x$iterations,
      " random matrices, generator ", x$generator, ", seed ", seed_text(x$seed), ", ", threads_text(x$threads),
      "\n\n", sep = "")
  cat("length: the loop length K (a loop holds K + 1 species); count: the possible sets of K + 1 species;\n",
      "with_loops: the matrices with a loop; mean_loops: the loops in a matrix on average\n", sep = "")
  print(x$overview, digits = digits, row.names = FALSE)
  cat("\nThe numbers of loops that occurred (loops in a matrix, held by matrices):\n")
  print(x$occurred, digits = digits, row.names = FALSE)
  invisible(x)
}
