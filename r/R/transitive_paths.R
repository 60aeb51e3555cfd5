# transitive_paths(): the analysis of kadris for an observed competition
# matrix, with its print, summary and plot methods.

# A complete hierarchy of N species holds 2^N - N - 1 paths, over four
# thousand million for 32 species: the listing stops at `max_paths`, while the
# counts M always take every path.
transitive_paths <- function(m, iterations = 1000, seed = -1, threads = NULL, max_paths = 100000) {
  call <- match.call()
  cells <- competition_matrix(m, call)
  iterations <- check_iterations(iterations, call)
  seed <- check_seed(seed, call)
  threads <- check_threads(threads, call)
  max_paths <- check_max_paths(max_paths, call)
  species <- rownames(cells)

  result <- run_analysis(.analyse_paths(cells, iterations, seed, threads, max_paths), call)
  paths <- lapply(result$paths, function(order) species[order])
  if (!result$listing_complete) {
    listed <- if (length(paths) == 0L) "none is listed" else paste("only the first", length(paths), "are listed")
    warning(simpleWarning(paste0(count_text(result$paths_found), " strongly transitive paths found, ", listed,
                                 " (max_paths = ", count_text(max_paths), "); the counts M take every path"), call))
  }
  structure(
    list(
      summary = as.data.frame(result$summary),
      null = as.data.frame(result$null),
      paths = paths,
      paths_found = result$paths_found,
      listing_complete = result$listing_complete,
      call = call,
      matrix = cells,
      species = species,
      fill = result$fill,
      iterations = as.integer(iterations),
      seed = seed,
      threads = as.integer(result$threads)
    ),
    class = "transitive_paths"
  )
}

# "1048555 paths found, the first 1000 listed" when the listing was cut short.
found_text <- function(found, listed, complete) {
  paste0(count_text(found), if (found == 1) " path" else " paths", " found",
         if (!complete) paste0(", ", if (listed == 0L) "none" else paste("the first", listed), " listed (max_paths)"))
}

print.transitive_paths <- function(x, digits = getOption("digits"), ...) {
  cat("Strongly transitive paths among ", length(x$species), " species\n", sep = "")
  cat("fill fraction ", format(x$fill, digits = digits), ", ",
      found_text(x$paths_found, length(x$paths), x$listing_complete), "\n", sep = "")
  cat("null model: ", x$iterations, " random matrices (seed ", x$seed, ", ", threads_text(x$threads), ")\n\n",
      sep = "")
  print(x$summary, digits = digits, row.names = FALSE)
  invisible(x)
}

summary.transitive_paths <- function(object, ...) {
  lengths <- vapply(object$paths, length, integer(1)) - 1L
  structure(
    list(
      call = object$call,
      species = object$species,
      fill = object$fill,
      iterations = object$iterations,
      seed = object$seed,
      threads = object$threads,
      table = object$summary,
      paths = vapply(object$paths, paste, character(1), collapse = " > "),
      path_lengths = lengths,
      paths_found = object$paths_found,
      listing_complete = object$listing_complete
    ),
    class = "summary.transitive_paths"
  )
}

print.summary.transitive_paths <- function(x, digits = getOption("digits"), max_paths = 20L, ...) {
  cat("Call: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat(length(x$species), " species: ", paste(x$species, collapse = ", "), "\n", sep = "")
  cat("fill fraction p = ", format(x$fill, digits = digits), "\n", sep = "")
  cat("null model: ", x$iterations, " random matrices, seed ", x$seed, ", ", threads_text(x$threads), "\n\n",
      sep = "")
  cat("L: path length, T: possible paths, THETA: probability of one set being a path,\n",
      "M: observed paths, MEAN: expected paths, P_AT_LEAST_M: probability of M or more\n", sep = "")
  print(x$table, digits = digits, row.names = FALSE)
  cat("\nStrongly transitive paths, in dominance order:\n")
  if (length(x$paths) == 0L) {
    cat("  none\n")
  } else {
    shown <- utils::head(seq_along(x$paths), max_paths)
    cat(sprintf("  L = %d: %s\n", x$path_lengths[shown], x$paths[shown]), sep = "")
    if (length(x$paths) > length(shown)) {
      cat("  ... and ", length(x$paths) - length(shown), " more (see $paths)\n", sep = "")
    }
  }
  if (!x$listing_complete) {
    cat("  ", found_text(x$paths_found, length(x$paths), FALSE),
        ": the rest are counted in M but not listed\n", sep = "")
  }
  invisible(x)
}

plot.transitive_paths <- function(x, ...) {
  panels <- lapply(split(x$null, factor(x$null$L, levels = x$summary$L)), function(bars) {
    list(count = bars$PATHS, probability = bars$PROBABILITY)
  })
  observed <- x$summary$M
  labels <- sprintf("M = %s, P(=>M) = %s", observed, format(x$summary$P_AT_LEAST_M, digits = 4))
  distribution_panels(panels, x$summary$L, observed, labels,
                      title = "L = %d", xlab = "paths in a random matrix", ...)
  invisible(x)
}
