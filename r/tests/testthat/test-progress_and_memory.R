# The progress bar of a long interactive run, and the refusal of a max_paths
# whose listing would not fit in memory.

test_that("a progress bar only where it is wanted", {
  old <- options(hierarchies.progress = NULL)
  on.exit(options(old))
  expect_identical(hierarchies:::progress_wanted(), interactive())
  expect_null(if (!interactive()) hierarchies:::progress_bar(100, "x"))
  for (wanted in c(TRUE, FALSE)) {
    options(hierarchies.progress = wanted)
    expect_identical(hierarchies:::progress_wanted(), wanted)
    expect_identical(is.null(hierarchies:::progress_bar(100, "x")), !wanted)
  }
  options(hierarchies.progress = TRUE)
  bar <- hierarchies:::progress_bar(1000, "random matrices")
  expect_error(suppressMessages({
    bar$report(10, 780)
    bar$report(780, 780)
    bar$report(500)
    bar$report(1000)
  }), NA)
  suppressMessages(bar$finish())
  bar$finish()
})

test_that("the run reports its progress in order, and an error there ends it cleanly", {
  cells <- `storage.mode<-`(mixed_matrix(), "integer")
  for (threads in c(1, 3)) {
    seen <- numeric(0)
    r <- hierarchies:::.analyse_paths(cells, 1e6, "-1", "classic", "cells", threads, 0, function(done) seen <<- c(seen, done), 0)
    expect_gte(length(seen), 1)
    expect_false(is.unsorted(seen, strictly = TRUE))
    expect_true(all(seen %% 500 == 0 & seen >= 500 & seen <= 1e6))
    expect_identical(r$summary, hierarchies:::.analyse_paths(cells, 1e6, "-1", "classic", "cells", 1, 0)$summary)
    expect_error(hierarchies:::.simulate_loops(8, 1e6, 0.5, "-1", "classic", threads, function(done) stop("enough at ", done), 0),
                 "enough at 500")
  }
  # The count of a round robin of 40 reports its branches first.
  set.seed(40)
  upper <- matrix(rbinom(1600, 1, 0.5), 40) * upper.tri(diag(40))
  tournament <- `storage.mode<-`(upper + t(1 - upper) * lower.tri(diag(40)), "integer")
  branches <- list()
  hierarchies:::.analyse_paths(tournament, 10, "-1", "classic", "cells", 1, 0, function(done, total = NULL) {
    if (!is.null(total)) branches[[length(branches) + 1]] <<- c(done, total)
  }, 0)
  expect_gte(length(branches), 1)
  expect_identical(branches[[1]], c(0, 780))
  # Nothing before the delay: a short run reports nothing.
  seen <- numeric(0)
  hierarchies:::.analyse_paths(cells, 2000, "-1", "classic", "cells", 1, 0, function(done) seen <<- c(seen, done), 60)
  expect_length(seen, 0)
  # The session goes on after the failed runs.
  expect_identical(transitive_paths(matrix(c(0, 0, 1, 0), 2), iterations = 6, generator = "classic", seed = -1)$summary$p_value, 6 / 7)
})

test_that("max_paths is checked against the memory the listing would need", {
  check <- function(cells, max_paths, available) {
    hierarchies:::check_listing_memory(`storage.mode<-`(cells, "integer"), max_paths, quote(f()), available)
  }
  h20 <- hierarchy(20)
  expect_true(check(h20, 1e5, 1e9))
  expect_true(check(h20, 2^53, 1e9))
  expect_error(check(h20, 2^53, 1e8),
               paste0("max_paths = 9007199254740992 would list 1048555 of the 1048555 strongly transitive paths, ",
                      "about 713 MB of memory, more than the 100 MB available; choose a max_paths of at most 147058 ",
                      "\\(the counts M take every path whatever max_paths is\\)"))
  expect_error(check(h20, 5e5, 1e8), "max_paths = 500000 would list 500000 of the 1048555 .* about 340 MB")
  # Few paths among many species fit, once counted.
  sparse <- matrix(0, 32, 32)
  sparse[1, 2:4] <- 1
  expect_true(check(sparse, 2^53, 1e6))
  # A complete hierarchy of 28 species holds 268435427 paths: more than most machines hold.
  skip_if(hierarchies:::available_memory() > 150e9, "this machine could hold the listing")
  expect_error(transitive_paths(hierarchy(28), iterations = 1, generator = "classic", seed = -1, max_paths = 2^53),
               "would list 268435427 of the 268435427 strongly transitive paths, about .* available; choose a max_paths")
})
