# dominance_matrix(): field data as they come, win counts between pairs of
# species or a list of contests, made into the 0/1 competition matrix by a
# rule. The tally and the rules are the compiled core's.

# One of the choices of an argument whose default lists them, by the first
# letters as match.arg() takes them, with a message naming the argument.
one_of <- function(value, choices, what, call) {
  if (identical(value, choices)) return(choices[[1L]])
  if (!is.character(value) || length(value) != 1L || is.na(value)) {
    stop_input(call, "'", what, "' must be one of ", paste0("\"", choices, "\"", collapse = ", "))
  }
  at <- pmatch(value, choices)
  if (is.na(at)) {
    stop_input(call, "'", what, "' must be one of ", paste0("\"", choices, "\"", collapse = ", "), ", not \"",
               value, "\"")
  }
  choices[[at]]
}

# Win counts: whole numbers from 0 to 2^53 in a square table named as the
# competition matrix is.
win_counts <- function(x, what, call) {
  table <- square_table(x, what, call)
  cells <- table$cells
  bad <- !is.finite(cells) | cells < 0 | cells != round(cells) | cells > 2^53
  if (any(bad)) {
    at <- first_cell(bad)
    stop_input(call, "every cell of '", what, "' must be a count of wins, a whole number from 0; ",
               cell_place(at[[1L]], at[[2L]], if (table$named) table$species), " holds ",
               cell_text(cells[at[[1L]], at[[2L]]]))
  }
  storage.mode(cells) <- "double"
  list(cells = cells, species = table$species)
}

# The columns of a contest list: by their names winner, loser and count (any
# letter case), else the first two or three columns in that order.
contest_columns <- function(x, what, call) {
  named <- match(c("winner", "loser", "count"), tolower(names(x)))
  if (!anyNA(named[1:2])) return(named)
  if (ncol(x) %in% 2:3) return(c(1L, 2L, if (ncol(x) == 3L) 3L else NA_integer_))
  stop_input(call, "'", what, "' must have the columns winner, loser and, optionally, count (or just two or ",
             "three columns in that order), not ", ncol(x), " columns")
}

contest_names <- function(column, role, what, call) {
  names <- if (is.factor(column)) as.character(column) else column
  if (!(is.character(names) || is.numeric(names))) {
    stop_input(call, "the ", role, "s in '", what, "' must be species names or codes")
  }
  names <- trimws(as.character(names))
  missing <- which(is.na(names) | names == "")
  if (length(missing)) stop_input(call, "contest ", missing[[1L]], " of '", what, "' has no ", role)
  names
}

# A list of contests: a data frame (or matrix) of a winner, a loser and the
# number of times the one beat the other (1 when there is no count column).
# The species are the names in order of first appearance, row by row.
contest_list <- function(x, what, call) {
  if (is.matrix(x)) x <- as.data.frame(x, stringsAsFactors = FALSE)
  if (!is.data.frame(x)) {
    stop_input(call, "'", what, "' must be a data frame of contests: winner, loser and, optionally, count")
  }
  if (nrow(x) == 0L) stop_input(call, "'", what, "' holds no contests")
  columns <- contest_columns(x, what, call)
  winner <- contest_names(x[[columns[[1L]]]], "winner", what, call)
  loser <- contest_names(x[[columns[[2L]]]], "loser", what, call)
  count <- if (is.na(columns[[3L]])) rep(1, nrow(x)) else x[[columns[[3L]]]]
  if (is.character(count)) count <- suppressWarnings(as.numeric(trimws(count)))
  if (!is.numeric(count) && !is.logical(count)) stop_input(call, "the counts in '", what, "' must be numbers")
  bad <- is.na(count) | !is.finite(count) | count < 0 | count != round(count) | count > 2^53
  if (any(bad)) {
    at <- which(bad)[[1L]]
    stop_input(call, "every count in '", what, "' must be a whole number from 0; contest ", at, " (", winner[[at]],
               " over ", loser[[at]], ") has ", cell_text(x[[columns[[3L]]]][[at]]))
  }
  species <- unique(as.vector(rbind(winner, loser)))
  limits <- species_limits()
  if (length(species) < limits[["fewest"]] || length(species) > limits[["most"]]) {
    stop_input(call, "the contests of '", what, "' name ", length(species), " species; from ", limits[["fewest"]],
               " to ", limits[["most"]], " are taken")
  }
  list(winner = match(winner, species), loser = match(loser, species), count = as.double(count), species = species)
}

# The competition matrix of win counts or contests, with the species names as
# its dimnames.
dominance_cells <- function(x, input, rule, what, call) {
  if (input == "counts") {
    wins <- win_counts(x, what, call)
    cells <- run_analysis(.dominance_from_counts(wins$cells, rule), call)
    species <- wins$species
  } else {
    contests <- contest_list(x, what, call)
    cells <- run_analysis(.dominance_from_contests(length(contests$species), contests$winner, contests$loser,
                                                   contests$count, rule), call)
    species <- contests$species
  }
  dimnames(cells) <- list(species, species)
  cells
}

dominance_matrix <- function(x, input = c("counts", "edges"), rule = c("majority", "any")) {
  call <- match.call()
  if (missing(x)) stop_input(call, "'x' is missing: give the win counts or the contests")
  input <- one_of(input, c("counts", "edges"), "input", call)
  rule <- one_of(rule, c("majority", "any"), "rule", call)
  dominance_cells(x, input, rule, "x", call)
}
