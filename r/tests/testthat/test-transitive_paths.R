# transitive_paths(): the worked examples of the kadris result file, the
# shape of the result, species names, kinds of input, threads and seeds.

test_that("the worked examples' numbers, to the last bit of each double", {
  # The result files show 16 digits (test-worked_examples.R); these are the
  # doubles behind them, so that a change in the order of operations shows.
  two <- transitive_paths(matrix(c(0, 0, 1, 0), 2), iterations = 6, generator = "classic", seed = -1)
  expect_identical(two$summary, data.frame(length = 1L, count = 1, path_theta = 0.5, m = 1L, mean = 0.8333333333333334,
                                           exact_mean = 0.5, p_at_least_m = 0.8333333333333334, n_at_least_m = 5L,
                                           p_value = 6 / 7))
  expect_identical(two$p_global, 6 / 7)
  expect_identical(sprintf("%.20f", two$summary$p_at_least_m), "0.83333333333333337034")
  expect_identical(two$null, data.frame(length = c(1L, 1L), paths = c(0L, 1L), matrices = c(1L, 5L),
                                        probability = c(1 / 6, 5 / 6)))
  expect_identical(two$fill, 0.5)

  three <- transitive_paths(hierarchy(3), iterations = 6, generator = "classic", seed = -1)
  expect_identical(three$summary$path_theta, c(0.5, 0.09375))
  expect_identical(three$summary$mean, c(2.1666666666666665, 0.3333333333333333))
  # 1 - 4/6 rounded twice, not 2/6: the programs' order of operations.
  expect_identical(three$summary$p_at_least_m, c(0.5, 1 - 4 / 6))
  expect_false(identical(three$summary$p_at_least_m[2], 2 / 6))
})

test_that("the result has its documented parts and column types", {
  r <- transitive_paths(mixed_matrix(), iterations = 50, generator = "classic", seed = -7, threads = 2)
  expect_named(r, c("summary", "null", "paths", "paths_found", "listing_complete", "individuals", "group", "call",
                    "matrix", "species", "input", "rule", "fill", "iterations", "seed", "generator", "null_model",
                    "p_global", "threads"))
  expect_named(r$summary, c("length", "count", "path_theta", "m", "mean", "exact_mean", "p_at_least_m", "n_at_least_m",
                            "p_value"))
  expect_identical(r$summary$exact_mean, r$summary$count * r$summary$path_theta)
  expect_identical(c(r$generator, r$null_model), c("classic", "cells"))
  expect_true(r$p_global >= min(r$summary$p_value) && r$p_global <= 1)
  expect_named(r$null, c("length", "paths", "matrices", "probability"))
  expect_identical(r$summary$length, 1:7)
  expect_identical(r$summary$count, choose(8, 2:8))
  expect_identical(r$fill, sum(mixed_matrix()) / 56)
  expect_identical(r$matrix, `storage.mode<-`(mixed_matrix(), "integer"))
  expect_identical(r$threads, 2L)
  expect_identical(r$seed, -7)
  expect_identical(r$call, quote(transitive_paths(m = mixed_matrix(), iterations = 50, seed = -7, threads = 2,
                                                    generator = "classic")))
  # Every length's bars cover all iterations, counts increasing.
  for (l in 1:7) {
    bars <- r$null[r$null$length == l, ]
    expect_identical(sum(bars$matrices), 50L)
    expect_false(is.unsorted(bars$paths, strictly = TRUE))
    expect_identical(bars$probability, bars$matrices / 50)
  }
  # Every path listed is a strict hierarchy in the order given, and M counts them.
  m <- mixed_matrix()
  for (p in r$paths) {
    for (i in seq_along(p)) for (j in seq_along(p)) if (i < j) {
      expect_identical(c(m[p[i], p[j]], m[p[j], p[i]]), c(1, 0))
    }
  }
  expect_identical(as.vector(table(factor(lengths(r$paths) - 1L, levels = 1:7))), r$summary$m)
  expect_identical(r$paths_found, as.double(sum(r$summary$m)))
  expect_true(r$listing_complete)
})

test_that("max_paths cuts the listing short, with a warning, and never the counts", {
  # A hierarchy of 4 species holds 11 paths; the listing keeps the search's order.
  h <- hierarchy(4)
  every <- transitive_paths(h, iterations = 5, threads = 1, generator = "classic", seed = -1)$paths
  cases <- list(
    # max_paths = 0 asks for the counts alone: no listing, no warning.
    list(max_paths = 0, warning = NA),
    list(max_paths = 1, warning = "11 strongly transitive paths found, only the first 1 are listed"),
    list(max_paths = 10, warning = "only the first 10 are listed \\(max_paths = 10\\); the counts M take every path"),
    list(max_paths = 11, warning = NA),
    list(max_paths = 2^53, warning = NA)
  )
  for (case in cases) {
    expect_warning(r <- transitive_paths(h, iterations = 5, threads = 1, max_paths = case$max_paths, generator = "classic", seed = -1),
                   case$warning)
    listed <- min(case$max_paths, 11)
    expect_identical(r$paths, every[seq_len(listed)])
    expect_identical(r$paths_found, 11)
    expect_identical(r$listing_complete, listed == 11)
    expect_identical(r$summary$m, c(6L, 4L, 1L))
  }
  # The warning is the user's call's.
  w <- tryCatch(transitive_paths(h, iterations = 5, max_paths = 3, generator = "classic", seed = -1), warning = identity)
  expect_identical(conditionCall(w)[[1]], quote(transitive_paths))
})

# The sets of two or more of n species in lexicographic order of their
# increasing species lists, each right after the set it extends: the order in
# which a complete hierarchy's paths are found. The first `count` of them.
first_sets <- function(n, count) {
  sets <- list()
  extend <- function(set) {
    if (length(set) >= 2L) sets[[length(sets) + 1L]] <<- set
    for (next_species in seq_len(n - max(set, 0L)) + max(set, 0L)) {
      if (length(sets) == count) return()
      extend(c(set, next_species))
    }
  }
  extend(integer(0))
  sets
}

test_that("a complete hierarchy of 20 species: exact counts, a capped listing", {
  expect_warning(r <- transitive_paths(hierarchy(20), iterations = 30, max_paths = 1000, threads = 3, generator = "classic", seed = -1),
                 "^1048555 strongly transitive paths found, only the first 1000 are listed \\(max_paths = 1000\\)")
  expect_identical(r$summary$length, 1:19)
  expect_identical(r$summary$count, choose(20, 2:20))
  expect_identical(r$summary$m, as.integer(choose(20, 2:20)))
  expect_identical(r$paths_found, 2^20 - 21)
  expect_false(r$listing_complete)
  expect_identical(r$paths, lapply(first_sets(20, 1000), as.character))
  # Wide matrices run the same null model on any number of threads.
  one <- suppressWarnings(transitive_paths(hierarchy(20), iterations = 30, max_paths = 1000, threads = 1, generator = "classic", seed = -1))
  expect_identical(computed(one), computed(r))

  expect_true(any(grepl("1048555 paths found, the first 1000 listed (max_paths)", capture.output(print(r)),
                        fixed = TRUE)))
  s <- summary(r)
  expect_identical(s$paths_found, r$paths_found)
  expect_false(s$listing_complete)
  out <- capture.output(print(s, max_paths = 2))
  expect_true(any(grepl("... and 998 more (see $paths)", out, fixed = TRUE)))
  expect_true(any(grepl("1048555 paths found, the first 1000 listed", out, fixed = TRUE)))
})

test_that("species names come from the dimnames", {
  abc <- c("A", "B", "C")
  h <- hierarchy(3)
  named <- function(rows, columns) {
    x <- h
    rownames(x) <- rows
    colnames(x) <- columns
    x
  }
  frame <- as.data.frame(h)
  names(frame) <- abc
  framed_rows <- frame
  rownames(framed_rows) <- abc
  cases <- list(
    list(m = h, species = c("1", "2", "3")),
    list(m = named(abc, abc), species = abc),
    list(m = named(abc, NULL), species = abc),
    list(m = named(NULL, abc), species = abc),
    list(m = frame, species = abc),
    list(m = framed_rows, species = abc)
  )
  for (case in cases) {
    r <- transitive_paths(case$m, iterations = 3, threads = 1, generator = "classic", seed = -1)
    expect_identical(r$species, case$species)
    expect_identical(r$paths[[2]], case$species)
  }
})

test_that("numeric, integer, logical and data frame input give the same analysis", {
  m <- mixed_matrix()
  reference <- computed(transitive_paths(m, iterations = 40, threads = 1, generator = "classic", seed = -1))
  storage.mode(m) <- "integer"
  expect_identical(computed(transitive_paths(m, iterations = 40, threads = 1, generator = "classic", seed = -1)), reference)
  storage.mode(m) <- "logical"
  expect_identical(computed(transitive_paths(m, iterations = 40, threads = 1, generator = "classic", seed = -1)), reference)
  expect_identical(computed(transitive_paths(as.data.frame(m), iterations = 40, threads = 1, generator = "classic", seed = -1)), reference)
})

test_that("a diagonal cell of 1 counts in the fill fraction", {
  m <- hierarchy(3)
  m[2, 2] <- 1
  expect_warning(r <- transitive_paths(m, iterations = 5, threads = 1, generator = "classic", seed = -1), "count in the fill fraction")
  expect_identical(r$fill, 4 / 6)
  expect_identical(r$summary$m, c(3L, 1L))
})

test_that("every thread count gives the same numbers; another seed other matrices", {
  m <- mixed_matrix()
  # 6000 iterations of 8 species run in several chunks, so the threads share them.
  one <- transitive_paths(m, iterations = 6000, threads = 1, generator = "classic", seed = -1)
  for (threads in c(2, 3, 7)) {
    expect_identical(computed(transitive_paths(m, iterations = 6000, threads = threads, generator = "classic", seed = -1)), computed(one))
  }
  other <- transitive_paths(m, iterations = 6000, generator = "classic", seed = -12345, threads = 3)
  expect_identical(other$summary[c("length", "count", "path_theta", "m")], one$summary[c("length", "count", "path_theta", "m")])
  expect_false(identical(other$null, one$null))
})

test_that("threads = NULL takes MONTE_CARLO_THREADS when it is set", {
  old <- Sys.getenv("MONTE_CARLO_THREADS", unset = NA)
  on.exit(if (is.na(old)) Sys.unsetenv("MONTE_CARLO_THREADS") else Sys.setenv(MONTE_CARLO_THREADS = old))
  Sys.setenv(MONTE_CARLO_THREADS = "3")
  expect_identical(transitive_paths(hierarchy(3), iterations = 2, generator = "classic", seed = -1)$threads, 3L)
  Sys.setenv(MONTE_CARLO_THREADS = "1")
  expect_identical(transitive_paths(hierarchy(3), iterations = 2, generator = "classic", seed = -1)$threads, 1L)
})

test_that("print, summary and plot show the analysis", {
  r <- transitive_paths(hierarchy(4, c("w", "x", "y", "z")), iterations = 20, threads = 1, generator = "classic", seed = -1)
  printed <- capture.output(print(r))
  expect_match(printed[1], "among 4 species")
  expect_true(any(grepl("11 paths found", printed)))
  expect_true(any(grepl("p_value", printed)))
  s <- summary(r)
  expect_s3_class(s, "summary.transitive_paths")
  expect_identical(s$table, r$summary)
  out <- capture.output(print(s, max_paths = 3))
  expect_true(any(grepl("L = 1: w > x", out, fixed = TRUE)))
  expect_true(any(grepl("L = 3: w > x > y > z", out, fixed = TRUE)))
  expect_true(any(grepl("and 8 more", out)))
  expect_identical(capture.output(print(r)), printed)

  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expect_invisible(plot(r))
  expect_identical(graphics::par("mfrow"), c(1L, 1L))
})

test_that("communities beyond 32 species: counts past R's integers come as the nearest doubles", {
  r <- suppressWarnings(transitive_paths(hierarchy(70), iterations = 5, threads = 1, max_paths = 10))
  # choose() itself is not exact beyond 2^53; the core's counts are.
  expect_equal(r$summary$count, choose(70, 2:70), tolerance = 1e-13)
  expect_identical(r$summary$m, r$summary$count)
  expect_identical(r$summary$count[1:5], c(2415, 54740, 916895, 12103014, 131115985))
  expect_identical(r$summary$count[34], 1.1218627781666285e+20)  # C(70, 35) = 112186277816662845432, the nearest double
  expect_identical(r$paths_found, 2^70 - 71)
  expect_false(r$listing_complete)
  expect_length(r$paths, 10)
  d <- loop_distribution(90, iterations = 4, cell_theta = 0.05, threads = 1)
  expect_equal(unique(d$distribution$count[d$distribution$length == 45]), choose(90, 46), tolerance = 1e-13)
})

test_that("the generator, the null model and the seed: philox by default, dyads for counts and contests", {
  m <- mixed_matrix()
  r <- transitive_paths(m, iterations = 300, threads = 2, seed = 5)
  expect_identical(c(r$generator, r$null_model), c("philox", "cells"))
  expect_identical(r$seed, 5)
  expect_identical(computed(transitive_paths(m, iterations = 300, threads = 1, seed = 5)), computed(r))
  expect_false(identical(computed(transitive_paths(m, iterations = 300, threads = 2, seed = 6)), computed(r)))
  expect_false(identical(computed(transitive_paths(m, iterations = 300, threads = 2, seed = 5, generator = "classic")),
                         computed(r)))
  # A seed beyond what a double holds, as its digits.
  big <- transitive_paths(m, iterations = 20, threads = 1, seed = "18446744073709551615")
  expect_identical(big$seed, "18446744073709551615")
  expect_identical(transitive_paths(m, iterations = 20, threads = 1, seed = "0007")$seed, "7")
  # Win counts keep who met whom: every pair is a path of length 1 in every
  # random matrix, and the exact mean is the number of decided pairs.
  wins <- matrix(c(0, 3, 0, 1, 0, 0, 2, 0, 0), 3, 3, dimnames = list(c("a", "b", "c"), c("a", "b", "c")))
  d <- transitive_paths(wins, iterations = 100, threads = 1, seed = 1, input = "counts")
  expect_identical(d$null_model, "dyads")
  expect_identical(d$summary$exact_mean[1], 2)
  expect_identical(d$null$paths[d$null$length == 1], 2L)
  expect_identical(d$summary$p_value[1], 1)
  expect_identical(transitive_paths(wins, iterations = 100, threads = 1, seed = 1, input = "counts",
                                    null = "cells")$null_model, "cells")
  printed <- capture.output(print(d))
  expect_true(any(grepl("null model dyads: 100 random matrices (generator philox, seed 1, 1 thread)", printed,
                        fixed = TRUE)))
  expect_true(any(grepl("p_global", printed)))
})
