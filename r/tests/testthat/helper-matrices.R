# Small matrices and readers shared by the tests.

# species 1 beats 2, 2 beats 3, ... : every subset is a strongly transitive path.
hierarchy <- function(n, names = NULL) {
  m <- matrix(0, n, n, dimnames = if (!is.null(names)) list(names, names))
  m[upper.tri(m)] <- 1
  m
}

# A fixed matrix of 8 species with a mixture of paths, ties (both cells 1)
# and undecided pairs (both cells 0).
mixed_matrix <- function() {
  cells <- c(0, 1, 1, 0, 1, 1, 0, 1,
             0, 0, 1, 1, 0, 1, 1, 0,
             0, 0, 0, 1, 1, 0, 1, 1,
             1, 0, 0, 0, 1, 1, 0, 1,
             0, 1, 0, 0, 0, 1, 1, 1,
             0, 0, 1, 0, 0, 0, 1, 0,
             1, 0, 0, 1, 0, 0, 0, 1,
             0, 1, 0, 0, 0, 1, 0, 0)
  matrix(cells, 8, 8, byrow = TRUE, dimnames = list(LETTERS[1:8], LETTERS[1:8]))
}

# The parts of a result that the computation produced (not the call or the
# thread count).
computed <- function(result) {
  result[setdiff(names(result), c("call", "threads"))]
}

# The probability of every number of loops of length l, 0 to the number of
# possible sets, as the veltor result file lists them: a number of loops
# without a row did not occur.
every_count <- function(d, l) {
  rows <- d$distribution[d$distribution$length == l, ]
  probability <- numeric(rows$count[1] + 1)
  probability[rows$loops + 1] <- rows$probability
  probability
}

# The nearest single-precision numbers to positive doubles (ties to even),
# for the probabilities of the loop table.
to_single <- function(x) {
  ulp <- 2^(floor(log2(x)) - 23)
  ifelse(x == 0, 0, round(x / ulp) * ulp)
}

# The value a real field of the result files shows: the programs print the
# exact value rounded to 16 significant digits, then to the field's decimals.
as_printed <- function(x, decimals) round(signif(x, 16), decimals)

# The worked examples of the programs, staged with the package (stage.sh).
worked_case <- function(case) {
  folder <- test_path("worked", case)
  if (!dir.exists(folder)) stop("the worked example ", case, " was not staged with the package (see stage.sh)")
  list(answers = readLines(file.path(folder, "answers")),
       result = sub("\r$", "", readLines(file.path(folder, "expected_result"), warn = FALSE)))
}

# The fields of the lines from the one after the first matching `after` up
# to the first that does not match `pattern`: a list of one character vector
# per line.
lines_after <- function(lines, after, pattern) {
  start <- which(grepl(after, lines))[1] + 1L
  end <- start
  while (end <= length(lines) && grepl(pattern, lines[end])) end <- end + 1L
  strsplit(trimws(lines[seq_len(end - start) + start - 1L]), " +")
}

# The same lines as a table of equal rows: one character matrix row per line.
table_after <- function(lines, after, pattern) {
  do.call(rbind, lines_after(lines, after, pattern))
}
