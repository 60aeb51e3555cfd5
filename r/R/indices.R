# dominance_indices() and dominance_scores(): the four indices of a dominance
# hierarchy from its win counts (the directional consistency, the triangle
# transitivity, the modified linearity index h' and the steepness of the
# dominance scores), exactly, with the randomisation tests of the last three,
# and the dominance scores themselves. Both return tidy data frames, one row
# per group and one row per individual.

index_inputs <- c("counts", "matrix", "edges")

# The seed of the counter-based generator of the index tests: NULL draws it
# from R's generator (so that set.seed() governs the call), else a whole
# number from 0 to 2^53.
check_index_seed <- function(seed, call) {
  if (is.null(seed)) return(as.double(sample.int(.Machine$integer.max, 1L)))
  whole_number(seed, "seed", 0, 2^53, call)
}

# The win counts of one group, as doubles with the individuals' names: a
# table of counts (a 0/1 matrix is one), the 0/1 matrix itself, or a list of
# contests summed per ordered pair (the columns as `columns` names them), or a
# group read by read_groups(), whose win counts were read with it.
group_wins <- function(m, input, what, call, columns = list()) {
  if (inherits(m, "observed_group")) return(list(cells = unname(m$wins), individuals = rownames(m$wins)))
  if (input == "counts") {
    wins <- win_counts(m, what, call)
    return(list(cells = wins$cells, individuals = wins$species))
  }
  if (input == "matrix") {
    cells <- competition_matrix(m, call, what)
    individuals <- rownames(cells)
    storage.mode(cells) <- "double"
    return(list(cells = unname(cells), individuals = individuals))
  }
  contests <- contest_list(m, what, call, winner = columns$winner, loser = columns$loser, count = columns$count,
                           draw = columns$draw, ids = columns$ids)
  n <- length(contests$species)
  cells <- matrix(0, n, n)
  for (k in seq_along(contests$winner)) {
    cells[contests$winner[[k]], contests$loser[[k]]] <- cells[contests$winner[[k]], contests$loser[[k]]] +
      contests$count[[k]]
  }
  if (any(cells > 2^53)) stop_input(call, "the contests of '", what, "' sum to more than 2^53 for a pair")
  list(cells = cells, individuals = contests$species)
}

# One table, or a list of them (named or not): the groups and their names.
index_groups <- function(m, call) {
  if (is.list(m) && !is.data.frame(m) && !inherits(m, "observed_group")) {
    if (length(m) == 0L) stop_input(call, "'m' is an empty list: give one table of wins per group")
    groups <- names(m)
    if (is.null(groups)) groups <- as.character(seq_along(m))
    groups[is.na(groups) | groups == ""] <- as.character(which(is.na(groups) | groups == ""))
    return(list(tables = m, names = groups, several = TRUE))
  }
  list(tables = list(m), names = "1", several = FALSE)
}

score_frame <- function(result, individuals) {
  data.frame(INDIVIDUAL = individuals, DS = result$scores$DS, NORM_DS = result$scores$NORM_DS,
             RANK = result$scores$RANK, stringsAsFactors = FALSE)
}

dominance_indices <- function(m, input = c("counts", "matrix", "edges"), iterations = 10000, seed = NULL,
                              threads = NULL, scores = c("pij", "dij"), winner = "winner", loser = "loser",
                              count = NULL, draw = NULL, ids = NULL) {
  call <- match.call()
  if (missing(m)) stop_input(call, "'m' is missing: give the win counts (or a list of them, one per group)")
  input <- one_of(input, index_inputs, "input", call)
  columns <- contest_arguments(input, call, winner = winner, loser = loser, count = count, draw = draw, ids = ids,
                               given = !c(missing(winner), missing(loser), missing(count), missing(draw), missing(ids)))
  scores <- one_of(scores, c("pij", "dij"), "scores", call)
  iterations <- check_iterations(iterations, call)
  threads <- check_threads(threads, call)
  groups <- index_groups(m, call)
  wins <- lapply(seq_along(groups$tables), function(g) {
    what <- if (groups$several) paste0("m[[", g, "]]") else "m"
    group_wins(groups$tables[[g]], input, what, call, columns)
  })
  # Last, so that a call refused leaves R's generator as it was.
  seed <- check_index_seed(seed, call)

  rows <- list()
  score_rows <- list()
  reasons <- list()
  for (g in seq_along(wins)) {
    result <- run_analysis(.dominance_indices(wins[[g]]$cells, iterations, seed, scores, threads), call)
    row <- as.data.frame(result$indices)
    row$METHOD <- scores
    row$GENERATOR <- "philox"
    row$SEED <- seed
    row$ITERATIONS <- as.integer(iterations)
    frame <- score_frame(result, wins[[g]]$individuals)
    if (groups$several) {
      row <- cbind(GROUP = groups$names[[g]], row, stringsAsFactors = FALSE)
      frame <- cbind(GROUP = rep(groups$names[[g]], nrow(frame)), frame, stringsAsFactors = FALSE)
    }
    rows[[g]] <- row
    score_rows[[g]] <- frame
    reasons[[g]] <- result$reasons
  }
  table <- do.call(rbind, rows)
  rownames(table) <- NULL
  all_scores <- do.call(rbind, score_rows)
  rownames(all_scores) <- NULL
  structure(table, class = c("dominance_indices", "data.frame"), scores = all_scores,
            reasons = do.call(rbind, reasons), call = call)
}

dominance_scores <- function(m, input = c("counts", "matrix", "edges"), scores = c("pij", "dij"), winner = "winner",
                             loser = "loser", count = NULL, draw = NULL, ids = NULL) {
  call <- match.call()
  if (missing(m)) stop_input(call, "'m' is missing: give the win counts")
  input <- one_of(input, index_inputs, "input", call)
  scores <- one_of(scores, c("pij", "dij"), "scores", call)
  columns <- contest_arguments(input, call, winner = winner, loser = loser, count = count, draw = draw, ids = ids,
                               given = !c(missing(winner), missing(loser), missing(count), missing(draw), missing(ids)))
  wins <- group_wins(m, input, "m", call, columns)
  result <- run_analysis(.dominance_indices(wins$cells, 1, 0, scores, 1, FALSE), call)
  structure(score_frame(result, wins$individuals), class = c("dominance_scores", "data.frame"), method = scores)
}

# An index as print shows it: the value, or NA with the reason.
index_text <- function(value, reason, digits) {
  if (is.na(value)) return(paste0("NA (", reason, ")"))
  format(value, digits = digits)
}

p_text <- function(p, digits) if (is.na(p)) "" else format.pval(p, digits = digits, scientific = FALSE)

# The long form of one group's row: index, value, P of the right tail and,
# for the steepness, of the left.
index_rows <- function(row, reasons, digits) {
  data.frame(
    index = c("DCI", "TTRI", "H_PRIME", "STEEPNESS"),
    value = c(index_text(row$DCI, reasons[["DCI"]], digits), index_text(row$TTRI, reasons[["TTRI"]], digits),
              index_text(row$H_PRIME, reasons[["H_PRIME"]], digits),
              index_text(row$STEEPNESS, reasons[["STEEPNESS"]], digits)),
    p_right = c("", p_text(row$TTRI_P, digits), p_text(row$H_PRIME_P, digits), p_text(row$STEEPNESS_P_RIGHT, digits)),
    p_left = c("", "", "", p_text(row$STEEPNESS_P_LEFT, digits)),
    stringsAsFactors = FALSE
  )
}

print.dominance_indices <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  reasons <- attr(x, "reasons")
  for (g in seq_len(nrow(x))) {
    row <- x[g, , drop = FALSE]
    if ("GROUP" %in% names(x)) cat("Group ", row$GROUP, ": ", sep = "")
    cat(row$N, " individuals, ", number_text(row$CONTESTS), " contests; pairs: ", number_text(row$KNOWN_PAIRS),
        " known, ", number_text(row$UNKNOWN_PAIRS), " never seen, ", number_text(row$TIED_PAIRS), " tied\n", sep = "")
    print(index_rows(row, reasons[g, ], digits), right = FALSE, row.names = FALSE)
    cat("\n")
  }
  cat(x$ITERATIONS[[1L]], " random tables per test (generator philox, seed ", number_text(x$SEED[[1L]]),
      "), scores ", x$METHOD[[1L]], "\n", sep = "")
  invisible(x)
}

summary.dominance_indices <- function(object, ...) {
  structure(list(indices = object, scores = attr(object, "scores"), call = attr(object, "call")),
            class = "summary.dominance_indices")
}

print.summary.dominance_indices <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("Call: ", paste(deparse(x$call), collapse = "\n"), "\n\n", sep = "")
  print(x$indices, digits = digits)
  cat("\nDominance scores (", x$indices$METHOD[[1L]], "):\n", sep = "")
  shown <- x$scores
  shown$DS <- format(shown$DS, digits = digits)
  shown$NORM_DS <- format(shown$NORM_DS, digits = digits)
  print(shown, row.names = FALSE)
  invisible(x)
}

as.data.frame.dominance_indices <- function(x, ...) {
  attr(x, "scores") <- NULL
  attr(x, "reasons") <- NULL
  attr(x, "call") <- NULL
  class(x) <- "data.frame"
  x
}

print.dominance_scores <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  cat("Dominance scores (", attr(x, "method"), ") of ", nrow(x), " individuals\n", sep = "")
  shown <- as.data.frame(x)
  shown$DS <- format(shown$DS, digits = digits)
  shown$NORM_DS <- format(shown$NORM_DS, digits = digits)
  print(shown, row.names = FALSE)
  invisible(x)
}

as.data.frame.dominance_scores <- function(x, ...) {
  attr(x, "method") <- NULL
  class(x) <- "data.frame"
  x
}
