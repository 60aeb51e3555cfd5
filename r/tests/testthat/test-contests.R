# Contest lists as field data come: columns named by winner =, loser =,
# count = and draw =, never guessed; every individual of ids = (or of the
# factor levels) kept, those never seen included; IDs in their natural
# order; self-contests warned of; and the common mistakes told with the fix.

contests <- data.frame(winner = c("b", "a", "b", "c", "a"), loser = c("a", "c", "c", "a", "b"),
                       count = c(1, 4, 2, 1, 3), draw = c(FALSE, FALSE, TRUE, FALSE, FALSE))

test_that("a draw gives no win, and the draw column must be said", {
  with_draws <- dominance_matrix(contests, input = "edges", draw = "draw")
  # a beat b 3 to 1 and c 4 to 1; b and c only drew.
  expect_identical(rownames(with_draws), c("b", "a", "c"))
  expect_identical(unname(with_draws[c("a", "b", "c"), c("a", "b", "c")]),
                   matrix(c(0L, 1L, 1L, 0L, 0L, 0L, 0L, 0L, 0L), 3, byrow = TRUE))
  as_wins <- dominance_matrix(contests, input = "edges", draw = FALSE)
  expect_identical(as_wins[["b", "c"]], 1L)
  marks <- list(c(0, 0, 1, 0, 0), c("no", "no", "yes", "no", "no"), factor(c("F", "F", "T", "F", "F")))
  for (mark in marks) {
    x <- contests
    x$draw <- mark
    expect_identical(dominance_matrix(x, input = "edges", draw = "draw"), with_draws)
  }
  x <- contests
  x$draw <- c(0, 0, 2, 0, 0)
  expect_error(dominance_matrix(x, input = "edges", draw = "draw"), "contest 3 has 2")
  expect_error(dominance_matrix(contests, input = "edges"),
               "column \"draw\" that may mark draws: give draw = \"draw\" so that a draw gives no win, or draw = FALSE")
  names(x)[4] <- "Draw"
  expect_error(dominance_matrix(x, input = "edges"), "give draw = \"Draw\"")
})

test_that("a count column is taken only when it is named count or given", {
  cases <- list(
    list(x = data.frame(winner = "a", loser = "b", freq = 3), error = "give count = \"freq\" to use it, or count = FALSE"),
    list(x = data.frame(winner = "a", loser = "b", N = 3), error = "column \"N\" that may hold the number of contests"),
    list(x = data.frame(winner = "a", loser = "b", time = 3, site = 2), error = NA)
  )
  for (case in cases) expect_error(dominance_matrix(case$x, input = "edges"), case$error)
  x <- data.frame(winner = c("a", "b"), loser = c("b", "a"), freq = c(1, 3))
  expect_identical(dominance_matrix(x, input = "edges", count = "freq")[["b", "a"]], 1L)
  expect_identical(dominance_matrix(x, input = "edges", count = FALSE), matrix(0L, 2, 2, dimnames = list(c("a", "b"), c("a", "b"))))
  expect_error(dominance_matrix(x, input = "edges", count = "n"), "'x' has no column \"n\" \\(its columns: \"winner\", \"loser\", \"freq\"\\)")
  # actor, recipient, time: the time is no count.
  observed <- data.frame(actor = c("a", "a", "b"), recipient = c("b", "b", "a"), time = c(1, 20, 300))
  expect_error(dominance_matrix(observed, input = "edges"),
               "no column \"winner\"; say which columns hold the winner and the loser, e.g. winner = \"actor\", loser = \"recipient\"")
  expect_identical(dominance_matrix(observed, input = "edges", winner = "actor", loser = "recipient")[["a", "b"]], 1L)
})

test_that("ids and factor levels keep the individuals that never met, in their order", {
  x <- data.frame(winner = c("b", "a"), loser = c("c", "c"))
  with_ids <- dominance_matrix(x, input = "edges", ids = c("d", "c", "b", "a"))
  expect_identical(rownames(with_ids), c("d", "c", "b", "a"))
  expect_identical(with_ids[c("b", "a"), "c"], c(b = 1L, a = 1L))
  expect_identical(sum(with_ids), 2L)
  levels <- c("a", "b", "c", "never")
  as_factors <- data.frame(winner = factor(x$winner, levels), loser = factor(x$loser, levels))
  expect_identical(rownames(dominance_matrix(as_factors, input = "edges")), levels)
  # N, the fill and the counts of possible paths count the individual never seen.
  r <- transitive_paths(x, input = "edges", ids = c("a", "b", "c", "d"), iterations = 10, seed = 1, threads = 1)
  expect_identical(r$species, c("a", "b", "c", "d"))
  expect_identical(r$fill, 2 / 12)
  expect_identical(r$summary$count, choose(4, 2:4))
  cases <- list(
    list(ids = c("a", "b"), error = "name 1 individual missing from 'ids': c; add them to 'ids', or leave 'ids' out"),
    list(ids = c("a", "b", "c", "a"), error = "'ids' names an individual twice: a"),
    list(ids = list("a"), error = "'ids' must be the names or codes of all the individuals"),
    list(ids = c("a", "b", "c", NA), error = "every entry of 'ids' needs a name")
  )
  for (case in cases) expect_error(dominance_matrix(x, input = "edges", ids = case$ids), case$error)
  numeric_ids <- dominance_matrix(data.frame(winner = c(26, 2), loser = c(3, 1)), input = "edges", ids = c(1:3, 26, 40))
  expect_identical(rownames(numeric_ids), c("1", "2", "3", "26", "40"))
})

test_that("a self-contest is left out with a warning", {
  x <- data.frame(winner = c("a", "b", "b", "c"), loser = c("b", "b", "c", "c"))
  expect_warning(m <- dominance_matrix(x, input = "edges"),
                 "2 contests of 'x' set an individual against itself and are left out: rows 2, 4 \\(b, ...\\)")
  expect_identical(m, dominance_matrix(x[c(1, 3), ], input = "edges"))
  expect_warning(transitive_paths(x, input = "edges", iterations = 2, seed = 1), "set an individual against itself")
})

test_that("the common mistakes are told with their fix", {
  file <- tempfile(fileext = ".csv")
  on.exit(unlink(file))
  wins <- matrix(c(0, 1, 3, 0), 2, dimnames = list(c("a", "b"), c("a", "b")))
  writeLines(c("winner;loser;count", "a;b;3", "b;a;1"), file)
  expect_error(dominance_matrix(read.csv(file), input = "edges"),
               "whose cells hold semicolons: .* read it with read.csv2\\(file\\) \\(or read.csv\\(file, sep = \";\"\\)\\)")
  expect_error(transitive_paths(read.csv(file), iterations = 2, seed = 1), "read it with read.csv2\\(file\\)")
  expect_identical(dominance_matrix(read.csv2(file), input = "edges"), dominance_matrix(wins))
  expect_error(transitive_paths(wins, iterations = 2, seed = 1), "for win counts .* give input = \"counts\"")
  codes <- data.frame(id = c(101, 102), X101 = c(0, 0), X102 = c(1, 0))
  expect_error(transitive_paths(codes, iterations = 2, seed = 1),
               "not 2 x 3: its first column \\(101, 102\\) looks like the IDs of the rows; read the file with read.csv\\(file, row.names = 1\\)")
  expect_error(transitive_paths(data.frame(winner = c("a", "b"), loser = c("b", "c")), iterations = 2, seed = 1),
               "a list of contests, one per row\\? give input = \"edges\"")
  expect_error(transitive_paths(wins, input = "counts", winner = "a"),
               "'winner' describes a list of contests: give input = \"edges\" with it")
  expect_error(dominance_matrix(wins, ids = c("a", "b"), draw = FALSE),
               "'draw', 'ids' describe a list of contests: give input = \"edges\" with them")
})

test_that("the dominance indices take the same contest columns and the groups of read_groups()", {
  observed <- data.frame(actor = c("a", "a", "b", "c"), recipient = c("b", "c", "c", "a"), n = c(3, 2, 4, 1),
                         drawn = c(FALSE, FALSE, FALSE, TRUE))
  scores <- dominance_scores(observed, input = "edges", winner = "actor", loser = "recipient", count = "n",
                             draw = "drawn", ids = c("a", "b", "c", "d"))
  wins <- matrix(c(0, 3, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0), 4, byrow = TRUE,
                 dimnames = list(c("a", "b", "c", "d"), c("a", "b", "c", "d")))
  expect_identical(as.data.frame(scores), as.data.frame(dominance_scores(wins)))
  expect_error(dominance_scores(observed, input = "edges"), "no column \"winner\"")
  expect_error(dominance_indices(wins, winner = "actor"), "'winner' describes a list of contests")
  groups <- suppressWarnings(read_groups(system.file("extdata", "sites", package = "hierarchies"), keep_going = TRUE))
  indices <- dominance_indices(groups, iterations = 20, seed = 1, threads = 1)
  expect_identical(indices$GROUP, names(groups))
  expect_identical(as.data.frame(dominance_scores(groups$greenhouse_wins)),
                   as.data.frame(dominance_scores(groups$greenhouse_wins$wins)))
})
