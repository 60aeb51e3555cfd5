# Bad input stops with a message that says what is wrong, in the user's call;
# refusals and faults of the compiled core become R errors too.

most <- hierarchies:::species_limits()[["most"]]

test_that("bad matrices are refused with a clear message", {
  h <- hierarchy(3)
  with_cell <- function(value, row = 2, column = 3) {
    x <- h
    x[row, column] <- value
    x
  }
  cases <- list(
    list(m = matrix(0, 2, 3), error = "'m' must be square .* not 2 x 3"),
    list(m = matrix(0, 1, 1), error = "from 2 to [0-9]+ species, not 1"),
    list(m = hierarchy(most + 1), error = paste0("from 2 to ", most, " species, not ", most + 1)),
    list(m = matrix(0, 0, 0), error = "from 2 to [0-9]+ species, not 0"),
    list(m = with_cell(2), error = "must be 0 or 1; row 2, column 3 holds 2"),
    list(m = with_cell(0.5, 3, 1), error = "row 3, column 1 holds 0.5"),
    list(m = with_cell(-1), error = "holds -1"),
    list(m = with_cell(NA), error = "missing cell at row 2, column 3"),
    list(m = with_cell(NaN), error = "missing cell"),
    list(m = with_cell(Inf), error = "must be 0 or 1"),
    list(m = matrix("1", 2, 2), error = "numeric, integer or logical matrix"),
    list(m = c(0, 1, 0, 0), error = "numeric, integer or logical matrix"),
    list(m = list(0, 1), error = "numeric, integer or logical matrix"),
    list(m = data.frame(a = c(0, 1), b = factor(c(1, 0))), error = "numeric or logical; not: b"),
    list(m = matrix(0, 2, 2, dimnames = list(c("a", "b"), c("b", "a"))), error = "row names and column names of 'm' differ"),
    list(m = matrix(0, 2, 2, dimnames = list(c("a", "a"), NULL)), error = "must be distinct; repeated: a"),
    list(m = matrix(0, 2, 2, dimnames = list(NULL, c("a", NA))), error = "needs a name"),
    list(m = matrix(0, 2, 2, dimnames = list(c("a", ""), NULL)), error = "needs a name")
  )
  for (case in cases) {
    expect_error(transitive_paths(case$m, iterations = 2), case$error)
  }
})

test_that("bad counts, seeds and thread counts are refused", {
  h <- hierarchy(3)
  cases <- list(
    list(args = list(iterations = -1), error = "'iterations' must be from 1 to 2147483647, not -1"),
    list(args = list(iterations = 0), error = "'iterations' must be from 1"),
    list(args = list(iterations = 2.5), error = "'iterations' must be a whole number, not 2.5"),
    list(args = list(iterations = 2^31), error = "'iterations' must be from 1 to 2147483647"),
    list(args = list(iterations = NA), error = "'iterations' must be a single whole number"),
    list(args = list(iterations = "10"), error = "'iterations' must be a single whole number"),
    list(args = list(iterations = c(5, 6)), error = "'iterations' must be a single whole number"),
    list(args = list(iterations = Inf), error = "'iterations' must be a whole number"),
    list(args = list(seed = 0.5), error = "'seed' must be a whole number, not 0.5"),
    list(args = list(seed = -1), error = "'seed' must be from 0 to 9007199254740992, not -1"),
    list(args = list(seed = 2^53 + 2), error = "'seed' must be from 0 to 9007199254740992"),
    list(args = list(seed = "18446744073709551616"), error = "'seed' must be a whole number from 0 to 2\\^53, or the digits"),
    list(args = list(seed = "-1"), error = "'seed' must be a whole number from 0 to 2\\^53, or the digits"),
    list(args = list(seed = NA), error = "'seed' must be a single whole number"),
    list(args = list(generator = "classic", seed = 2^31), error = "'seed' must be from -2147483648 to 2147483647"),
    list(args = list(generator = "classic", seed = -2^31 - 1), error = "'seed' must be from"),
    list(args = list(generator = "classic", seed = "1"), error = "'seed' must be a single whole number"),
    list(args = list(generator = "mt"), error = "'generator' must be one of \"philox\", \"classic\", not \"mt\""),
    list(args = list(null = "pairs"), error = "'null' must be one of \"cells\", \"dyads\", not \"pairs\""),
    list(args = list(null = NA), error = "'null' must be one of"),
    list(args = list(threads = 0), error = "'threads' must be from 1 to 1024, not 0"),
    list(args = list(threads = 1025), error = "'threads' must be from 1 to 1024, not 1025"),
    list(args = list(threads = 1.5), error = "'threads' must be a whole number"),
    list(args = list(threads = NA_real_), error = "'threads' must be a single whole number"),
    list(args = list(max_paths = -1), error = "'max_paths' must be from 0 to 9007199254740992, not -1"),
    list(args = list(max_paths = 2^53 + 2), error = "'max_paths' must be from 0 to 9007199254740992"),
    list(args = list(max_paths = 10.5), error = "'max_paths' must be a whole number, not 10.5"),
    list(args = list(max_paths = Inf), error = "'max_paths' must be a whole number"),
    list(args = list(max_paths = NA), error = "'max_paths' must be a single whole number"),
    list(args = list(max_paths = "100"), error = "'max_paths' must be a single whole number"),
    list(args = list(max_paths = NULL), error = "'max_paths' must be a single whole number")
  )
  for (case in cases) {
    expect_error(do.call(transitive_paths, c(list(h), case$args)), case$error)
  }
  # Both ends of each generator's seed range are seeds like any other.
  expect_identical(transitive_paths(h, 2, generator = "classic", seed = -2^31, threads = 1)$seed, -2^31)
  expect_identical(transitive_paths(h, 2, generator = "classic", seed = 2^31 - 1, threads = 1)$seed, 2^31 - 1)
  expect_identical(transitive_paths(h, 2, seed = 0, threads = 1)$seed, 0)
  expect_identical(transitive_paths(h, 2, seed = 2^53, threads = 1)$seed, 2^53)
  expect_identical(transitive_paths(h, 2, seed = "18446744073709551615", threads = 1)$seed, "18446744073709551615")
})

test_that("bad arguments of loop_distribution are refused", {
  cases <- list(
    list(args = list(1, cell_theta = 0.5), error = "'species' must be from 2 to [0-9]+, not 1"),
    list(args = list(most + 1, cell_theta = 0.5), error = paste0("'species' must be from 2 to ", most)),
    list(args = list(3.5, cell_theta = 0.5), error = "'species' must be a whole number"),
    list(args = list(cell_theta = 0.5), error = "'species' is missing"),
    list(args = list(3), error = "'cell_theta' is missing"),
    list(args = list(3, cell_theta = 1.5), error = "'cell_theta' is a probability: from 0 to 1, not 1.5"),
    list(args = list(3, cell_theta = -0.1), error = "'cell_theta' is a probability"),
    list(args = list(3, cell_theta = NA), error = "'cell_theta' must be a single finite number"),
    list(args = list(3, cell_theta = "0.5"), error = "'cell_theta' must be a single finite number"),
    list(args = list(3, cell_theta = c(0.1, 0.2)), error = "'cell_theta' must be a single finite number"),
    list(args = list(3, iterations = 0, cell_theta = 0.5), error = "'iterations' must be from 1"),
    list(args = list(3, cell_theta = 0.5, seed = "x"), error = "'seed' must be a whole number from 0 to 2\\^53"),
    list(args = list(3, cell_theta = 0.5, generator = "classic", seed = "x"), error = "'seed' must be a single whole number"),
    list(args = list(3, cell_theta = 0.5, generator = "Classic"), error = "'generator' must be one of"),
    list(args = list(3, cell_theta = 0.5, threads = -2), error = "'threads' must be from 1")
  )
  for (case in cases) {
    expect_error(do.call(loop_distribution, case$args), case$error)
  }
})

test_that("the analyses take from 2 to 256 species, the bound of the compiled core", {
  expect_identical(hierarchies:::species_limits(), c(fewest = 2L, most = 256L))
  expect_error(transitive_paths(hierarchy(257), iterations = 2), "'m' must have from 2 to 256 species, not 257")
  expect_error(loop_distribution(257, cell_theta = 0.5), "'species' must be from 2 to 256, not 257")
  expect_error(hierarchies:::.analyse_paths(matrix(0L, 257, 257), 5, "-1", "classic", "cells", 1, 10), "species count out of range")
})

test_that("an error names the user's call, not the compiled code's", {
  e <- tryCatch(transitive_paths(matrix(0, 2, 3)), error = identity)
  expect_identical(conditionCall(e)[[1]], quote(transitive_paths))
  e <- tryCatch(loop_distribution(3, cell_theta = 2), error = identity)
  expect_identical(conditionCall(e)[[1]], quote(loop_distribution))
})

test_that("the core's refusals and arithmetic faults reach R as errors", {
  cells <- matrix(c(0L, 0L, 1L, 0L), 2)
  expect_error(hierarchies:::.analyse_paths(cells, 0, "-1", "classic", "cells", 1, 10), "the number of iterations must be at least 1")
  expect_error(hierarchies:::.analyse_paths(matrix(0L, 1, 1), 5, "-1", "classic", "cells", 1, 10), "the number of species must be from 2 to")
  expect_error(hierarchies:::.analyse_paths(matrix(0L, 2, 3), 5, "-1", "classic", "cells", 1, 10), "must be square")
  expect_error(hierarchies:::.analyse_paths(cells, 5, "-1", "classic", "cells", 1, -1), "the most paths listed must be from 0 to 2\\^53")
  expect_error(hierarchies:::.simulate_loops(most + 1, 5, 0.5, "-1", "classic", 1), "too many species")
  # No iterations make every probability 0/0.
  expect_error(hierarchies:::.simulate_loops(2, 0, 0.5, "-1", "classic", 1),
               "floating-point invalid operation in step 0 of the analysis \\(length 1, count 0\\)")
  expect_error(hierarchies:::run_analysis(hierarchies:::.simulate_loops(2, 0, 0.5, "-1", "classic", 1), quote(f())),
               "invalid operation")
})
