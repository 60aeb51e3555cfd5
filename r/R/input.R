# The observed table as R users hold it: a matrix, or a data frame as
# read.csv() gives it (with or without row.names = 1, with R's default
# check.names), its species named by the dimnames or by a first column of
# names. The same reader serves the 0/1 competition matrix and the win
# counts; messages name the argument, and the species of a cell at fault.

is_name_column <- function(column) is.character(column) || is.factor(column)

# What a data frame needs when a column is not numbers.
names_hint <- paste0(" (species names belong in the row names, or in a first column of names: ",
                     "read.csv(file, row.names = 1) reads them so)")

# A cell's place for messages, by its species when they have names.
cell_place <- function(i, j, rows = NULL, columns = rows) {
  row <- if (!is.null(rows)) paste0(" (", rows[[i]], ")")
  column <- if (!is.null(columns)) paste0(" (", columns[[j]], ")")
  paste0("row ", i, row, ", column ", j, column)
}

# A value of a cell as messages show it: text quoted, numbers for people.
cell_text <- function(value) {
  if (is.character(value)) return(paste0("\"", value, "\""))
  number_text(as.double(value))
}

# The place of the first TRUE of a logical matrix.
first_cell <- function(bad) which(bad, arr.ind = TRUE)[1L, ]

# One set of species names from the row and column names: both given must
# agree (names that read.csv()'s check.names made syntactic, "Festuca.rubra"
# for "Festuca rubra", are taken as the row names they came from), one given
# serves for both, none gives "1".."N".
species_names <- function(row_names, column_names, n, what, from_frame, call) {
  if (!is.null(row_names) && !is.null(column_names)) {
    row_names <- as.character(row_names)
    column_names <- as.character(column_names)
    if (!identical(row_names, column_names) && !identical(make.names(row_names, unique = TRUE), column_names)) {
      at <- which(row_names != column_names | is.na(row_names) != is.na(column_names))[1L]
      stop_input(call, "the row names and column names of '", what, "' differ: row ", at, " is \"",
                 row_names[[at]], "\", column ", at, " is \"", column_names[[at]],
                 "\"; name the species the same way, in the same order, on both sides (or remove one set of names)",
                 if (from_frame) "; read.csv(file, row.names = 1, check.names = FALSE) keeps the names as written")
    }
    column_names <- NULL
  }
  given <- if (!is.null(row_names)) row_names else column_names
  if (is.null(given)) return(as.character(seq_len(n)))
  names <- as.character(given)
  if (anyNA(names) || any(names == "")) stop_input(call, "every species in '", what, "' needs a name")
  if (anyDuplicated(names)) {
    stop_input(call, "species names in '", what, "' must be distinct; repeated: ",
               paste(unique(names[duplicated(names)]), collapse = ", "))
  }
  names
}

# A character matrix is refused, with the first cell that is no 0/1 text, or
# the way to convert one whose cells all are.
refuse_text_cells <- function(m, what, call) {
  kind <- paste0("'", what, "' must be a numeric, integer or logical matrix, or a data frame, not a character matrix")
  numbers <- suppressWarnings(as.numeric(m))
  bad <- matrix(is.na(numbers) & !is.na(m), nrow(m), ncol(m))
  if (any(bad)) {
    at <- first_cell(bad)
    place <- cell_place(at[[1L]], at[[2L]], rownames(m), colnames(m))
    stop_input(call, kind, ": ", place, " holds ", cell_text(m[at[[1L]], at[[2L]]]),
               if (ncol(m) == nrow(m) + 1L) names_hint)
  }
  stop_input(call, kind, ": its cells are numbers written as text; convert them with storage.mode(",
             what, ") <- \"numeric\"")
}

# The square table of `m`: its cells as a plain matrix (numeric or logical),
# the species names and whether they were given.
square_table <- function(m, what, call) {
  row_names <- rownames(m)
  from_frame <- is.data.frame(m)
  refuse_semicolon_file(m, what, call)
  if (from_frame) {
    if (.row_names_info(m) < 0L) row_names <- NULL
    if (is.null(row_names) && ncol(m) == nrow(m) + 1L && is_name_column(m[[1L]])) {
      message("taking the first column of '", what, "', \"", names(m)[[1L]], "\", as the species names")
      row_names <- as.character(m[[1L]])
      m <- m[-1L]
    }
    kinds <- vapply(m, function(column) is.numeric(column) || is.logical(column), logical(1))
    if (!all(kinds)) {
      contests <- ncol(m) != nrow(m) + 1L && sum(!kinds) >= 2L
      stop_input(call, "every column of the data frame '", what, "' must be numeric or logical; not: ",
                 paste(names(m)[!kinds], collapse = ", "),
                 if (contests) {
                   paste0(" (a list of contests, one per row? give input = \"edges\", and winner = and loser = ",
                          "where its columns are not named so)")
                 } else names_hint)
    }
    column_names <- names(m)
    m <- as.matrix(m)
    dimnames(m) <- NULL
  } else {
    if (is.matrix(m) && is.character(m)) refuse_text_cells(m, what, call)
    if (!is.matrix(m) || !(is.numeric(m) || is.logical(m))) {
      stop_input(call, "'", what, "' must be a numeric, integer or logical matrix, or a data frame")
    }
    column_names <- colnames(m)
  }
  if (nrow(m) != ncol(m)) {
    ids_first <- ncol(m) == nrow(m) + 1L && is.null(row_names) && all(m[, 1L] == round(m[, 1L]), na.rm = TRUE) &&
      !anyDuplicated(m[, 1L])
    stop_input(call, "'", what, "' must be square (one row and one column per species), not ", nrow(m), " x ",
               ncol(m),
               if (ids_first) {
                 paste0(": its first column (", paste(utils::head(m[, 1L], 3L), collapse = ", "),
                        if (nrow(m) > 3L) ", ...", ") looks like the IDs of the rows; ",
                        "read the file with read.csv(file, row.names = 1)")
               })
  }
  n <- nrow(m)
  limits <- species_limits()
  if (n < limits[["fewest"]] || n > limits[["most"]]) {
    stop_input(call, "'", what, "' must have from ", limits[["fewest"]], " to ", limits[["most"]],
               " species, not ", n)
  }
  named <- !is.null(row_names) || !is.null(column_names)
  species <- species_names(row_names, column_names, n, what, from_frame, call)
  if (anyNA(m)) {
    at <- first_cell(is.na(m))
    stop_input(call, "'", what, "' has a missing cell at ", cell_place(at[[1L]], at[[2L]], if (named) species))
  }
  list(cells = unname(m), species = species, named = named)
}

# The observed competition matrix: a square integer matrix of 0/1 cells with
# the species names as its dimnames.
competition_matrix <- function(m, call, what = "m") {
  table <- square_table(m, what, call)
  cells <- table$cells
  bad <- !(cells == 0 | cells == 1)
  if (any(bad)) {
    at <- first_cell(bad)
    counts <- all(is.finite(cells) & cells >= 0 & cells == round(cells))
    stop_input(call, "every cell of '", what, "' must be 0 or 1; ",
               cell_place(at[[1L]], at[[2L]], if (table$named) table$species), " holds ",
               cell_text(cells[at[[1L]], at[[2L]]]),
               if (counts) "; for win counts (how often each row beat each column) give input = \"counts\"")
  }
  n <- nrow(cells)
  matrix(as.integer(cells), n, n, dimnames = list(table$species, table$species))
}

# Ones on the diagonal count in the fill fraction, as the programs count
# them: up to a fill of 1 that is a warning, beyond it (possible only with
# them) no probability can be computed and the matrix is refused.
check_diagonal <- function(cells, call, what = "m") {
  ones <- sum(diag(cells))
  if (ones == 0) return(invisible(cells))
  n <- nrow(cells)
  with_them <- sum(cells) / (n * (n - 1))
  without <- (sum(cells) - ones) / (n * (n - 1))
  if (sum(cells) > n * (n - 1)) {
    stop_input(call, "'", what, "' has ", ones, if (ones == 1) " one" else " ones",
               " on the diagonal, which count in the fill fraction: with them it is ",
               format(with_them, digits = 4), ", above 1, and no probability can be computed from it; ",
               "set the diagonal to 0 (diag(", what, ") <- 0) for a fill of ", format(without, digits = 4))
  }
  warning(simpleWarning(paste0("'", what, "' has ", ones, if (ones == 1) " one" else " ones",
                               " on the diagonal; they count in the fill fraction, which is ",
                               format(with_them, digits = 4), " with them and ", format(without, digits = 4),
                               " without (diag(", what, ") <- 0)"), call))
  invisible(cells)
}
