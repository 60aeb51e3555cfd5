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

# Column names that may hold the number of contests of a row, or mark a
# draw: a contest list with such a column needs `count =` or `draw =` said
# out, since reading it either way silently would change the matrix.
count_like <- c("count", "counts", "n", "freq", "frequency", "times", "number", "wins", "total", "weight")
draw_like <- c("draw", "draws", "drawn", "tie", "ties", "tied", "outcome")

# The column of `x` that `name` (one name or number) gives: its exact name,
# else the one name that matches without regard to letter case.
contest_column <- function(x, name, argument, what, call) {
  listed <- paste0("\"", names(x), "\"", collapse = ", ")
  if (is.numeric(name) && length(name) == 1L && !is.na(name) && name >= 1 && name <= ncol(x) && name == round(name)) {
    return(as.integer(name))
  }
  if (!is.character(name) || length(name) != 1L || is.na(name)) {
    stop_input(call, "'", argument, "' must name one column of '", what, "' (its columns: ", listed, ")")
  }
  at <- match(name, names(x))
  if (is.na(at)) {
    folded <- which(tolower(names(x)) == tolower(name))
    if (length(folded) == 1L) at <- folded
  }
  at
}

# The rows of a column of yes/no marks as TRUE/FALSE: logical, 0/1, or text
# such as "yes", "no", "TRUE", "draw".
draw_marks <- function(column, what, name, call) {
  if (is.factor(column)) column <- as.character(column)
  if (is.logical(column)) marks <- column
  else if (is.numeric(column)) marks <- ifelse(column %in% c(0, 1), column == 1, NA)
  else {
    text <- tolower(trimws(as.character(column)))
    marks <- ifelse(text %in% c("true", "t", "yes", "y", "1", "draw", "drawn", "tie", "tied"), TRUE,
                    ifelse(text %in% c("false", "f", "no", "n", "0", ""), FALSE, NA))
  }
  bad <- which(is.na(marks))
  if (length(bad)) {
    stop_input(call, "the draw column \"", name, "\" of '", what, "' must say for each contest whether it was ",
               "a draw (TRUE/FALSE, 1/0 or yes/no); contest ", bad[[1L]], " has ", cell_text(column[[bad[[1L]]]]))
  }
  marks
}

# The column of an optional role (the count, the draw mark): the one given,
# none for FALSE; when not given (NULL), the column named `default` (any
# letter case), else none, but a column among `rest` whose name is `like`
# stops with `why(name)`, since taking or leaving it silently would change
# the matrix.
optional_column <- function(x, given, argument, rest, like, default, what, call, why) {
  if (isFALSE(given)) return(NA_integer_)
  if (!is.null(given)) {
    at <- contest_column(x, given, argument, what, call)
    if (is.na(at)) {
      stop_input(call, "'", what, "' has no column \"", given, "\" (its columns: ",
                 paste0("\"", names(x), "\"", collapse = ", "), ")")
    }
    return(at)
  }
  alike <- rest[tolower(names(x)[rest]) %in% like]
  named <- alike[tolower(names(x)[alike]) %in% default]
  if (length(named) == 1L) return(named)
  if (length(alike)) {
    stop_input(call, "'", what, "' has a column \"", names(x)[[alike[[1L]]]], "\" ", why(names(x)[[alike[[1L]]]]))
  }
  NA_integer_
}

contest_names <- function(column, role, what, call) {
  names <- if (is.factor(column)) as.character(column) else column
  if (!(is.character(names) || is.numeric(names))) {
    stop_input(call, "the ", role, "s in '", what, "' must be names or codes of individuals")
  }
  names <- trimws(as.character(names))
  missing <- which(is.na(names) | names == "")
  if (length(missing)) stop_input(call, "contest ", missing[[1L]], " of '", what, "' has no ", role)
  names
}

# One column read as text: a single column whose name or cells hold
# semicolons is a semicolon file read with read.csv().
refuse_semicolon_file <- function(x, what, call) {
  if (is.data.frame(x) && ncol(x) == 1L &&
      (grepl(";", names(x)) || any(grepl(";", utils::head(as.character(x[[1L]]), 5L))))) {
    stop_input(call, "'", what, "' has a single column, \"", names(x), "\", whose cells hold semicolons: ",
               "the file separates its fields by semicolons; read it with read.csv2(file) ",
               "(or read.csv(file, sep = \";\"))")
  }
}

# The individuals of a contest list, in their natural order: the `ids`
# given (which may name individuals that never met); else the levels of
# factor columns; else numeric order where every name is a number; else the
# order of first appearance, row by row.
contest_individuals <- function(winner, loser, winner_column, loser_column, ids, what, call) {
  seen <- unique(as.vector(rbind(winner, loser)))
  if (!is.null(ids)) {
    if (!(is.character(ids) || is.numeric(ids) || is.factor(ids)) || length(ids) == 0L) {
      stop_input(call, "'ids' must be the names or codes of all the individuals")
    }
    individuals <- trimws(as.character(if (is.factor(ids)) levels(ids)[ids] else ids))
    if (anyNA(individuals) || any(individuals == "")) stop_input(call, "every entry of 'ids' needs a name")
    if (anyDuplicated(individuals)) {
      stop_input(call, "'ids' names an individual twice: ",
                 paste(unique(individuals[duplicated(individuals)]), collapse = ", "))
    }
    unknown <- setdiff(seen, individuals)
    if (length(unknown)) {
      stop_input(call, "the contests of '", what, "' name ", length(unknown),
                 if (length(unknown) == 1L) " individual" else " individuals", " missing from 'ids': ",
                 paste(utils::head(unknown, 10L), collapse = ", "), if (length(unknown) > 10L) ", ...",
                 "; add them to 'ids', or leave 'ids' out")
    }
    return(individuals)
  }
  if (is.factor(winner_column) || is.factor(loser_column)) {
    levels <- unique(c(if (is.factor(winner_column)) levels(winner_column), if (is.factor(loser_column)) levels(loser_column)))
    return(c(levels, setdiff(seen, levels)))
  }
  numbers <- suppressWarnings(as.numeric(seen))
  if (!anyNA(numbers)) return(seen[order(numbers)])
  seen
}

# A list of contests: a data frame (or matrix) with a winner and a loser per
# row, and optionally the number of times the one beat the other and whether
# the contest was a draw (a draw gives no win; the pair counts as met). The
# columns are the ones named, never guessed: a column that looks like counts
# or draws while `count` or `draw` is not given stops with the fix. A row
# whose winner is its loser is left out with a warning.
contest_list <- function(x, what, call, winner = "winner", loser = "loser", count = NULL, draw = NULL, ids = NULL) {
  if (is.matrix(x)) x <- as.data.frame(x, stringsAsFactors = FALSE)
  if (!is.data.frame(x)) {
    stop_input(call, "'", what, "' must be a data frame of contests: a winner and a loser per row")
  }
  refuse_semicolon_file(x, what, call)
  if (nrow(x) == 0L) stop_input(call, "'", what, "' holds no contests")
  listed <- paste0("\"", names(x), "\"", collapse = ", ")
  columns <- c(winner = contest_column(x, winner, "winner", what, call),
               loser = contest_column(x, loser, "loser", what, call))
  if (anyNA(columns)) {
    missing_role <- names(columns)[is.na(columns)][[1L]]
    stop_input(call, "'", what, "' has no column \"", if (missing_role == "winner") winner else loser,
               "\"; say which columns hold the winner and the loser, e.g. winner = \"", names(x)[[1L]],
               "\", loser = \"", names(x)[[min(2L, ncol(x))]], "\" (the columns of '", what, "': ", listed, ")")
  }
  if (columns[["winner"]] == columns[["loser"]]) stop_input(call, "'winner' and 'loser' name the same column")
  rest <- setdiff(seq_along(x), columns)
  count_column <- optional_column(x, count, "count", rest, count_like, "count", what, call, function(name) {
    paste0("that may hold the number of contests of each row: give count = \"", name, "\" to use it, or ",
           "count = FALSE to take each row as one contest")
  })
  draw_column <- optional_column(x, draw, "draw", rest, draw_like, NULL, what, call, function(name) {
    paste0("that may mark draws: give draw = \"", name, "\" so that a draw gives no win, or draw = FALSE when ",
           "every row has a winner")
  })
  winners <- contest_names(x[[columns[["winner"]]]], "winner", what, call)
  losers <- contest_names(x[[columns[["loser"]]]], "loser", what, call)
  counts <- if (is.na(count_column)) rep(1, nrow(x)) else x[[count_column]]
  if (is.factor(counts)) counts <- as.character(counts)
  if (is.character(counts)) counts <- suppressWarnings(as.numeric(trimws(counts)))
  if (!is.numeric(counts) && !is.logical(counts)) stop_input(call, "the counts in '", what, "' must be numbers")
  bad <- is.na(counts) | !is.finite(counts) | counts < 0 | counts != round(counts) | counts > 2^53
  if (any(bad)) {
    at <- which(bad)[[1L]]
    stop_input(call, "every count in '", what, "' must be a whole number from 0; contest ", at, " (", winners[[at]],
               " over ", losers[[at]], ") has ", cell_text(x[[count_column]][[at]]))
  }
  drawn <- if (is.na(draw_column)) rep(FALSE, nrow(x)) else draw_marks(x[[draw_column]], what, names(x)[[draw_column]], call)
  self <- which(winners == losers)
  if (length(self)) {
    warning(simpleWarning(paste0(
      length(self), if (length(self) == 1L) " contest" else " contests", " of '", what, "' set an individual against ",
      "itself and ", if (length(self) == 1L) "is" else "are", " left out: row", if (length(self) > 1L) "s", " ",
      paste(utils::head(self, 10L), collapse = ", "), if (length(self) > 10L) ", ...", " (",
      winners[[self[[1L]]]], if (length(self) > 1L) ", ...", ")"), call))
  }
  individuals <- contest_individuals(winners, losers, x[[columns[["winner"]]]], x[[columns[["loser"]]]], ids, what,
                                     call)
  limits <- species_limits()
  if (length(individuals) < limits[["fewest"]] || length(individuals) > limits[["most"]]) {
    stop_input(call, "the contests of '", what, "' name ", length(individuals), " individuals; from ",
               limits[["fewest"]], " to ", limits[["most"]], " are taken")
  }
  kept <- winners != losers & !drawn
  list(winner = match(winners[kept], individuals), loser = match(losers[kept], individuals),
       count = as.double(counts[kept]), species = individuals, draws = sum(counts[drawn & winners != losers]))
}

# The competition matrix of win counts or contests, with the species names as
# its dimnames.
dominance_cells <- function(x, input, rule, what, call, columns = list()) {
  if (input == "counts") {
    wins <- win_counts(x, what, call)
    cells <- run_analysis(.dominance_from_counts(wins$cells, rule), call)
    species <- wins$species
  } else {
    contests <- contest_list(x, what, call, winner = columns$winner, loser = columns$loser, count = columns$count,
                             draw = columns$draw, ids = columns$ids)
    cells <- run_analysis(.dominance_from_contests(length(contests$species), contests$winner, contests$loser,
                                                   contests$count, rule), call)
    species <- contests$species
  }
  dimnames(cells) <- list(species, species)
  cells
}

dominance_matrix <- function(x, input = c("counts", "edges"), rule = c("majority", "any"), winner = "winner",
                             loser = "loser", count = NULL, draw = NULL, ids = NULL) {
  call <- match.call()
  if (missing(x)) stop_input(call, "'x' is missing: give the win counts or the contests")
  if (inherits(x, "observed_group")) return(x$matrix)
  input <- one_of(input, c("counts", "edges"), "input", call)
  rule <- one_of(rule, c("majority", "any"), "rule", call)
  columns <- contest_arguments(input, call, winner = winner, loser = loser, count = count, draw = draw, ids = ids,
                               given = !c(missing(winner), missing(loser), missing(count), missing(draw), missing(ids)))
  dominance_cells(x, input, rule, "x", call, columns)
}

# The column arguments of a contest list, refused with any other input.
contest_arguments <- function(input, call, winner, loser, count, draw, ids, given) {
  if (input != "edges" && any(given)) {
    stop_input(call, paste0("'", c("winner", "loser", "count", "draw", "ids")[given], "'", collapse = ", "),
                " describe", if (sum(given) == 1L) "s", " a list of contests: give input = \"edges\" with ",
                if (sum(given) == 1L) "it" else "them")
  }
  list(winner = winner, loser = loser, count = count, draw = draw, ids = ids)
}
