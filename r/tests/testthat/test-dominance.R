# dominance_matrix() and transitive_paths(input = "counts" or "edges"): win
# counts and contest lists made into the competition matrix by the majority
# or the any-win rule.

wins <- matrix(c(0, 3, 5, 0,
                 1, 0, 2, 0,
                 0, 2, 0, 1,
                 0, 0, 0, 0), 4, byrow = TRUE, dimnames = list(c("A", "B", "C", "D"), c("A", "B", "C", "D")))

test_that("win counts become a matrix by either rule", {
  majority <- matrix(c(0L, 1L, 1L, 0L,
                       0L, 0L, 0L, 0L,
                       0L, 0L, 0L, 1L,
                       0L, 0L, 0L, 0L), 4, byrow = TRUE, dimnames = dimnames(wins))
  any <- matrix(as.integer(wins > 0), 4, dimnames = dimnames(wins))
  expect_identical(dominance_matrix(wins), majority)
  expect_identical(dominance_matrix(wins, rule = "majority"), majority)
  expect_identical(dominance_matrix(wins, rule = "any"), any)
  expect_identical(dominance_matrix(wins, "counts", "a"), any)
  # The diagonal stays 0 whatever it holds; a data frame from read.csv reads as the matrix does.
  diagonal <- wins
  diag(diagonal) <- 7
  expect_identical(dominance_matrix(diagonal), majority)
  file <- tempfile(fileext = ".csv")
  write.csv(wins, file)
  expect_identical(dominance_matrix(read.csv(file, row.names = 1)), majority)
})

test_that("every spelling of a contest list gives the same matrix", {
  winner <- c("oak", "oak", "ash", "elm", "ash", "oak")
  loser <- c("ash", "elm", "elm", "ash", "oak", "ash")
  count <- c(3, 2, 3, 3, 4, 2)
  # oak beat ash 5 times and lost 4: majority oak; ash and elm 3 each: a tie.
  expected <- matrix(c(0L, 1L, 1L,
                       0L, 0L, 0L,
                       0L, 0L, 0L), 3, byrow = TRUE, dimnames = list(c("oak", "ash", "elm"), c("oak", "ash", "elm")))
  spellings <- list(
    list(x = data.frame(winner, loser, count)),
    list(x = data.frame(Winner = winner, LOSER = loser, Count = count)),
    list(x = data.frame(count, loser, winner)),
    list(x = data.frame(winner, loser, count, site = "north")),
    list(x = data.frame(a = winner, b = loser, n = count), winner = "a", loser = "b", count = "n"),
    list(x = data.frame(a = winner, b = loser, n = count), winner = 1, loser = 2, count = 3),
    list(x = data.frame(winner, loser, count = as.character(count))),
    list(x = cbind(winner, loser, count)),
    list(x = data.frame(winner = rep(winner, count), loser = rep(loser, count))),
    list(x = data.frame(actor = winner, recipient = loser, time = seq_along(winner), freq = count),
         winner = "actor", loser = "recipient", count = "freq")
  )
  for (case in spellings) {
    expect_identical(do.call(dominance_matrix, c(case, input = "edges")), expected)
  }
  # Factor columns give the order of their levels.
  by_levels <- dominance_matrix(data.frame(winner = factor(winner), loser = factor(loser), count), input = "edges")
  expect_identical(by_levels, expected[c("ash", "elm", "oak"), c("ash", "elm", "oak")])
  any <- dominance_matrix(data.frame(winner, loser, count), input = "edges", rule = "any")
  expect_identical(unname(any), matrix(c(0L, 1L, 1L, 1L, 0L, 1L, 0L, 1L, 0L), 3, byrow = TRUE))
  # Codes are names too, in numeric order where all are numbers.
  codes <- dominance_matrix(data.frame(winner = c(102, 101, 26, 2), loser = c(101, 103, 1, 3)), input = "edges")
  expect_identical(rownames(codes), c("1", "2", "3", "26", "101", "102", "103"))
})

test_that("transitive_paths takes win counts and contests as dominance_matrix makes them", {
  contests <- data.frame(winner = c("A", "A", "B", "C"), loser = c("B", "C", "C", "D"))
  cases <- list(
    list(m = wins, input = "counts", rule = "majority"),
    list(m = wins, input = "counts", rule = "any"),
    list(m = contests, input = "edges", rule = "majority")
  )
  for (case in cases) {
    r <- transitive_paths(case$m, iterations = 100, generator = "classic", seed = -3, threads = 1, input = case$input, rule = case$rule)
    # The counts keep who met whom (dyads), which the matrix alone is
    # tested by when asked.
    expected <- transitive_paths(dominance_matrix(case$m, case$input, case$rule), iterations = 100,
                                 generator = "classic", seed = -3, threads = 1, null = "dyads")
    expect_identical(r$null_model, "dyads")
    expect_identical(r$matrix, expected$matrix)
    expect_identical(r$summary, expected$summary)
    expect_identical(r$paths, expected$paths)
    expect_identical(r$input, case$input)
    expect_identical(r$rule, case$rule)
  }
  expect_identical(transitive_paths(wins, iterations = 5, generator = "classic", seed = -1, input = "co")$rule, "majority")
  expect_null(transitive_paths(hierarchy(3), iterations = 5, generator = "classic", seed = -1)$rule)
})

test_that("bad win counts, contests and choices are refused", {
  bad_wins <- wins
  bad_wins[2, 3] <- -1
  half <- wins
  half[3, 1] <- 1.5
  cases <- list(
    list(x = bad_wins, input = "counts",
         error = "a count of wins, a whole number from 0; row 2 \\(B\\), column 3 \\(C\\) holds -1"),
    list(x = half, input = "counts", error = "row 3 \\(C\\), column 1 \\(A\\) holds 1.5"),
    list(x = wins[, 1:3], input = "counts", error = "'x' must be square"),
    list(x = data.frame(winner = "a", loser = "b", count = -2), input = "edges",
         error = "every count in 'x' must be a whole number from 0; contest 1 \\(a over b\\) has -2"),
    list(x = data.frame(winner = c("a", "b"), loser = c("b", "a"), count = c(1, NA)), input = "edges",
         error = "contest 2 \\(b over a\\) has NA"),
    list(x = data.frame(winner = c("a", NA), loser = c("b", "a")), input = "edges", error = "contest 2 of 'x' has no winner"),
    list(x = data.frame(winner = c("a", "b"), loser = c("b", " ")), input = "edges", error = "contest 2 of 'x' has no loser"),
    list(x = data.frame(winner = "a", loser = "b")[0, ], input = "edges", error = "'x' holds no contests"),
    list(x = data.frame(winner = paste0("s", 1:257), loser = "s0"), input = "edges", error = "name 258 individuals"),
    list(x = data.frame(winner = character(0), loser = character(0)), input = "edges", error = "'x' holds no contests"),
    list(x = data.frame(a = 1, b = 2, c = 3, d = 4), input = "edges",
         error = "'x' has no column \"winner\"; say which columns hold the winner and the loser, e.g. winner = \"a\", loser = \"b\""),
    list(x = c("a", "b"), input = "edges", error = "must be a data frame of contests"),
    list(x = wins, input = "matrix", error = "'input' must be one of \"counts\", \"edges\", not \"matrix\""),
    list(x = wins, input = c("counts", "edges", "x"), error = "'input' must be one of")
  )
  for (case in cases) {
    expect_error(dominance_matrix(case$x, input = case$input), case$error)
  }
  expect_error(dominance_matrix(wins, rule = "most"), "'rule' must be one of \"majority\", \"any\", not \"most\"")
  expect_error(dominance_matrix(), "'x' is missing")
  expect_error(transitive_paths(hierarchy(3), rule = "any"), "'rule' makes win counts or contests a matrix")
  expect_error(transitive_paths(wins, input = "edge list"), "'input' must be one of \"matrix\", \"counts\", \"edges\"")
  # The compiled rule refuses what R would not pass.
  expect_error(hierarchies:::.dominance_from_counts(matrix(-1, 2, 2), "any"), "a win count is negative")
  expect_error(hierarchies:::.dominance_from_contests(2L, 1L, 3L, 1, "any"), "out of 1..2")
  expect_error(hierarchies:::.dominance_from_contests(2L, c(1L, 1L), c(2L, 2L), c(2^62, 2^62), "any"),
               "add up to more than 9223372036854775807")
  expect_error(hierarchies:::.dominance_from_counts(matrix(0, 2, 2), "most"), "the rule must be")
})
