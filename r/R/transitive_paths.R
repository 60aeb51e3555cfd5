# transitive_paths(): the analysis of kadris for an observed competition
# matrix (or the win counts or contests it is made of), with its print and
# summary methods.

# A complete hierarchy of N species holds 2^N - N - 1 paths, over four
# thousand million for 32 species: the listing stops at `max_paths`, while the
# counts M always take every path.
transitive_paths <- function(m, iterations = 1000, seed = NULL, threads = NULL, max_paths = 100000,
                             input = c("matrix", "counts", "edges"), rule = c("majority", "any"),
                             generator = c("philox", "classic"), null = NULL) {
  call <- match.call()
  if (missing(m)) stop_input(call, "'m' is missing: give the competition matrix")
  input <- one_of(input, c("matrix", "counts", "edges"), "input", call)
  if (input == "matrix") {
    if (!missing(rule)) {
      stop_input(call, "'rule' makes win counts or contests a matrix: give input = \"counts\" or \"edges\" with it")
    }
    rule <- NULL
    cells <- competition_matrix(m, call)
    check_diagonal(cells, call)
  } else {
    rule <- one_of(rule, c("majority", "any"), "rule", call)
    cells <- dominance_cells(m, input, rule, "m", call)
  }
  iterations <- check_iterations(iterations, call)
  threads <- check_threads(threads, call)
  max_paths <- check_max_paths(max_paths, call)
  generator <- one_of(generator, c("philox", "classic"), "generator", call)
  null <- check_null(null, input, call)
  check_listing_memory(cells, max_paths, call)
  # Last, so that a call refused leaves R's generator as it was.
  seed <- check_seed(seed, generator, call)
  species <- rownames(cells)

  result <- with_progress(iterations, "random matrices", function(report) {
    run_analysis(.analyse_paths(cells, iterations, seed_digits(seed), generator, null, threads, max_paths, report,
                                progress_delay), call)
  })
  paths <- lapply(result$paths, function(order) species[order])
  if (!result$listing_complete) {
    listed <- if (length(paths) == 0L) "none is listed" else paste("only the first", length(paths), "are listed")
    warning(simpleWarning(paste0(number_text(result$paths_found), " strongly transitive paths found, ", listed,
                                 " (max_paths = ", number_text(max_paths), "); the counts M take every path"), call))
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
      input = input,
      rule = rule,
      fill = result$fill,
      iterations = as.integer(iterations),
      seed = seed,
      generator = generator,
      null_model = null,
      p_global = result$p_global,
      threads = as.integer(result$threads)
    ),
    class = "transitive_paths"
  )
}

# "null model dyads: 1000 random matrices (generator philox, seed 1, 4 threads)"
sampling_text <- function(x) {
  paste0("null model ", x$null_model, ": ", x$iterations, " random matrices (generator ", x$generator, ", seed ",
         seed_text(x$seed), ", ", threads_text(x$threads), ")")
}

# "1048555 paths found, the first 1000 listed" when the listing was cut short.
found_text <- function(found, listed, complete) {
  paste0(number_text(found), if (found == 1) " path" else " paths", " found",
         if (!complete) paste0(", ", if (listed == 0L) "none" else paste("the first", listed), " listed (max_paths)"))
}

# The summary table as print shows it: numbers to `digits` significant
# digits, the p-value as format.pval() writes it.
printed_summary <- function(x, digits, columns) {
  s <- x$summary
  shown <- data.frame(length = s$length, total = number_texts(s$total), theta = each_formatted(s$theta, digits),
                      m = number_texts(s$m), mean = format(s$mean, digits = digits))
  if ("exact_mean" %in% columns) shown$exact_mean <- each_formatted(s$exact_mean, digits)
  if ("p_at_least_m" %in% columns) shown$p_at_least_m <- each_formatted(s$p_at_least_m, digits)
  if ("n_at_least_m" %in% columns) shown$n_at_least_m <- number_texts(s$n_at_least_m)
  shown$p_value <- p_value_text(s$p_value, digits)
  shown
}

print.transitive_paths <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("Strongly transitive paths among ", length(x$species), " species\n", sep = "")
  cat("fill fraction ", format(x$fill, digits = digits), ", ",
      found_text(x$paths_found, length(x$paths), x$listing_complete), "\n", sep = "")
  cat(sampling_text(x), "\n", sep = "")
  cat("over all lengths: p_global ", p_value_text(x$p_global, digits), "\n\n", sep = "")
  print(printed_summary(x, digits, character(0)), right = TRUE, row.names = FALSE)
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
      generator = object$generator,
      null_model = object$null_model,
      p_global = object$p_global,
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

print.summary.transitive_paths <- function(x, digits = max(3L, getOption("digits") - 3L), max_paths = 20L, ...) {
  cat("Call: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat(length(x$species), " species: ", paste(x$species, collapse = ", "), "\n", sep = "")
  cat("fill fraction p = ", format(x$fill, digits = digits), "\n", sep = "")
  cat(sampling_text(x), "\n", sep = "")
  cat("over all lengths: p_global ", p_value_text(x$p_global, digits), "\n\n", sep = "")
  cat("length: L, the species of a path less one; total: T, the possible paths;\n",
      "theta: the probability of one set of L + 1 species being a path; m: the paths observed;\n",
      "mean: the paths in a random matrix on average; exact_mean: their expectation under the null;\n",
      "p_at_least_m: P(=>M) as kadris computes it; n_at_least_m: the random matrices with m paths or more;\n",
      "p_value: (n_at_least_m + 1) / (iterations + 1)\n", sep = "")
  print(printed_summary(list(summary = x$table, iterations = x$iterations), digits,
                        c("exact_mean", "p_at_least_m", "n_at_least_m")),
        right = TRUE, row.names = FALSE)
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
