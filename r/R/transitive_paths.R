# transitive_paths(): the test of strongly transitive paths in an observed competition
# matrix (or the win counts or contests it is made of), with its print and
# summary methods.

# A complete hierarchy of N species holds 2^N - N - 1 paths, over four
# thousand million for 32 species: the listing stops at `max_paths`, while the
# counts M always take every path.
transitive_paths <- function(m, iterations = 1000, seed = NULL, threads = NULL, max_paths = 100000,
                             input = c("matrix", "counts", "edges"), rule = c("majority", "any"), winner = "winner",
                             loser = "loser", count = NULL, draw = NULL, ids = NULL, generator = c("philox", "classic"),
                             null = NULL) {
  call <- match.call()
  if (missing(m)) stop_input(call, "'m' is missing: give the competition matrix")
  given <- !c(missing(winner), missing(loser), missing(count), missing(draw), missing(ids))
  if (inherits(m, "observed_group")) {
    # A group read by read_groups(): its matrix is made already.
    if (!missing(input) || !missing(rule) || any(given)) {
      stop_input(call, "'m' is a group read by read_groups(), whose matrix is made already: leave out input, ",
                 "rule and the contest columns (read_groups() takes the rule)")
    }
    input <- m$form
    rule <- m$rule
    cells <- m$matrix
    check_diagonal(cells, call)
  } else {
    input <- one_of(input, c("matrix", "counts", "edges"), "input", call)
    columns <- contest_arguments(input, call, winner = winner, loser = loser, count = count, draw = draw, ids = ids,
                                 given = given)
    if (input == "matrix") {
      if (!missing(rule)) {
        stop_input(call, "'rule' makes win counts or contests a matrix: give input = \"counts\" or \"edges\" with it")
      }
      rule <- NULL
      cells <- competition_matrix(m, call)
      check_diagonal(cells, call)
    } else {
      rule <- one_of(rule, c("majority", "any"), "rule", call)
      cells <- dominance_cells(m, input, rule, "m", call, columns)
    }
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
  # max_paths = 0 asks for the counts alone: no listing, and nothing to warn of.
  if (!result$listing_complete && max_paths > 0) {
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
      individuals = individual_results(species, paths, result$listing_complete),
      group = if (inherits(m, "observed_group")) m$name,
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

# Per individual, from the observed paths: how many it heads (it beats every
# other member) and how many it belongs to, and its place in the dominance
# order of the longest path (the first found when several are as long; NA
# for an individual not on it). Known only when every path is listed; NA
# otherwise (max_paths cut the listing short).
individual_results <- function(species, paths, complete) {
  n <- length(species)
  if (!complete) {
    return(data.frame(species = species, heads = rep(NA_integer_, n), belongs = rep(NA_integer_, n),
                      place = rep(NA_integer_, n)))
  }
  heads <- tabulate(match(vapply(paths, `[[`, character(1), 1L), species), n)
  belongs <- tabulate(match(unlist(paths, use.names = FALSE), species), n)
  place <- rep(NA_integer_, n)
  if (length(paths)) {
    longest <- paths[[which.max(lengths(paths))]]
    place[match(longest, species)] <- seq_along(longest)
  }
  data.frame(species = species, heads = heads, belongs = belongs, place = place)
}

# The individuals in the order of the hierarchy: by their place on the
# longest path, those off it after, by the paths they head and belong to.
hierarchy_order <- function(individuals) {
  order(is.na(individuals$place), individuals$place, -individuals$heads, -individuals$belongs,
        seq_len(nrow(individuals)))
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
  shown <- data.frame(length = s$length, count = number_texts(s$count),
                      path_theta = each_formatted(s$path_theta, digits), m = number_texts(s$m),
                      mean = format(s$mean, digits = digits))
  if ("exact_mean" %in% columns) shown$exact_mean <- each_formatted(s$exact_mean, digits)
  if ("p_at_least_m" %in% columns) shown$p_at_least_m <- each_formatted(s$p_at_least_m, digits)
  if ("n_at_least_m" %in% columns) shown$n_at_least_m <- number_texts(s$n_at_least_m)
  shown$p_value <- p_value_text(s$p_value, digits)
  shown
}

# The lengths that say nothing, M = 0 and no path in any random matrix, as
# runs ("9 to 148"), and the table without them.
folded_lengths <- function(x) {
  s <- x$summary
  empty <- degenerate_lengths(s$length, x$null$length, x$null$paths, s$m)
  list(kept = !empty, folded = if (any(empty)) runs_text(s$length[empty]))
}

print_folded_table <- function(x, digits, columns) {
  fold <- folded_lengths(x)
  shown <- printed_summary(x, digits, columns)
  if (any(fold$kept)) print(shown[fold$kept, , drop = FALSE], right = TRUE, row.names = FALSE)
  if (!is.null(fold$folded)) {
    cat(strwrap(paste0("length ", fold$folded, ": m = 0, and no path in any random matrix"),
                width = getOption("width"), exdent = 2), sep = "\n")
  }
}

print.transitive_paths <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("Strongly transitive paths among ", length(x$species), " species\n", sep = "")
  cat("fill fraction ", format(x$fill, digits = digits), ", ",
      found_text(x$paths_found, length(x$paths), x$listing_complete), "\n", sep = "")
  cat(sampling_text(x), "\n", sep = "")
  cat("over all lengths: p_global ", p_value_text(x$p_global, digits), "\n\n", sep = "")
  print_folded_table(x, digits, character(0))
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
      null = object$null,
      paths = vapply(object$paths, paste, character(1), collapse = " > "),
      path_lengths = lengths,
      paths_found = object$paths_found,
      listing_complete = object$listing_complete
    ),
    class = "summary.transitive_paths"
  )
}

# A long list of names, wrapped to the console's width.
wrapped_list <- function(head, names) {
  strwrap(paste0(head, paste(names, collapse = ", ")), width = getOption("width"), exdent = 2)
}

print.summary.transitive_paths <- function(x, digits = max(3L, getOption("digits") - 3L), max_paths = 20L, ...) {
  cat("Call: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  cat(wrapped_list(paste0(length(x$species), " species: "), x$species), sep = "\n")
  cat("fill fraction p = ", format(x$fill, digits = digits), "\n", sep = "")
  cat(sampling_text(x), "\n", sep = "")
  cat("over all lengths: p_global ", p_value_text(x$p_global, digits), "\n\n", sep = "")
  cat("length: L, the species of a path less one; count: the possible paths of that length;\n",
      "path_theta: the probability of one set of L + 1 species being a path;\n",
      "m: the paths observed; mean: the paths in a random matrix on average;\n",
      "exact_mean: their expectation under the null model;\n",
      "p_at_least_m: 1 less the share of random matrices with fewer than m paths;\n",
      "n_at_least_m: the random matrices with m paths or more;\n",
      "p_value: (n_at_least_m + 1) / (iterations + 1)\n", sep = "")
  print_folded_table(list(summary = x$table, null = x$null, iterations = x$iterations), digits,
                     c("exact_mean", "p_at_least_m", "n_at_least_m"))
  cat("\nStrongly transitive paths, in dominance order:\n")
  if (length(x$paths) == 0L) {
    cat("  none\n")
  } else {
    shown <- utils::head(seq_along(x$paths), max_paths)
    for (p in shown) {
      cat(strwrap(sprintf("L = %d: %s", x$path_lengths[[p]], x$paths[[p]]), width = getOption("width"),
                  indent = 2, exdent = 6), sep = "\n")
    }
    if (length(x$paths) > length(shown)) {
      cat("  ... and ", length(x$paths) - length(shown), " more (see $paths)\n", sep = "")
    }
  }
  if (!x$listing_complete) {
    cat("  ", found_text(x$paths_found, length(x$paths), FALSE),
        ": the rest are counted in m but not listed\n", sep = "")
  }
  invisible(x)
}
