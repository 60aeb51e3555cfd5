# The results as tidy tables: lower-case columns and none called T or F,
# as.data.frame() and as_tibble() for both classes, the long table of the
# paths, and the clean p-value beside the dialogue's.

test_that("every table has lower-case names and none that R reads as TRUE or FALSE", {
  r <- transitive_paths(mixed_matrix(), iterations = 100, generator = "classic", seed = -1, threads = 1)
  d <- loop_distribution(5, 0.5, iterations = 100, generator = "classic", seed = -1, threads = 1)
  tables <- list(r$summary, r$null, as.data.frame(r, table = "paths"), d$distribution, summary(d)$overview)
  for (table in tables) {
    expect_identical(names(table), tolower(names(table)))
    expect_false(any(names(table) %in% c("T", "F", "t", "f")))
  }
})

test_that("as.data.frame and as_tibble give each table", {
  r <- transitive_paths(hierarchy(4, c("w", "x", "y", "z")), iterations = 100, generator = "classic", seed = -1, threads = 1)
  d <- loop_distribution(4, 0.5, iterations = 100, generator = "classic", seed = -1, threads = 1)
  expect_identical(as.data.frame(r), r$summary)
  expect_identical(as.data.frame(r, table = "summary"), r$summary)
  expect_identical(as.data.frame(r, table = "null"), r$null)
  expect_identical(as.data.frame(r, table = "n"), r$null)
  expect_identical(as.data.frame(d), d$distribution)
  expect_identical(rownames(as.data.frame(r, row.names = paste0("L", 1:3))), paste0("L", 1:3))
  expect_error(as.data.frame(r, table = "everything"), "'table' must be one of \"summary\", \"null\", \"paths\"")

  paths <- as.data.frame(r, table = "paths")
  expect_named(paths, c("path", "length", "rank", "species"))
  expect_identical(nrow(paths), sum(lengths(r$paths)))
  expect_identical(unname(split(paths$species, paths$path)), r$paths)
  expect_identical(paths$rank, sequence(lengths(r$paths)))
  expect_identical(paths$length, rep(lengths(r$paths) - 1L, lengths(r$paths)))
  expect_identical(paths[paths$path == 3, "species"], c("w", "x", "y", "z"))
  empty <- as.data.frame(transitive_paths(matrix(0, 3, 3), iterations = 5, generator = "classic", seed = -1), table = "paths")
  expect_identical(empty, data.frame(path = integer(0), length = integer(0), rank = integer(0),
                                     species = character(0)))

  skip_if_not_installed("tibble")
  for (table in c("summary", "null", "paths")) {
    expect_identical(as.data.frame(tibble::as_tibble(r, table = table)), as.data.frame(r, table = table))
    expect_s3_class(tibble::as_tibble(r, table = table), "tbl_df")
  }
  expect_identical(as.data.frame(tibble::as_tibble(d)), d$distribution)
})

test_that("p_value counts the observed matrix among the random ones: (N_AT_LEAST_M + 1) / (K + 1)", {
  m <- read.csv(system.file("extdata", "meadow.csv", package = "hierarchies"), row.names = 1)
  r <- transitive_paths(m, iterations = 10000, generator = "classic", seed = -1)
  s <- r$summary
  reached <- vapply(s$length, function(l) {
    bars <- r$null[r$null$length == l, ]
    sum(bars$matrices[bars$paths >= s$m[l]])
  }, integer(1))
  expect_identical(s$n_at_least_m, reached)
  expect_identical(s$p_value, (reached + 1) / 10001)
  # The classic run of the batch guide's worked example: no random matrix had
  # 14 triples, and the p-value is still not 0.
  expect_identical(s$n_at_least_m, c(4L, 0L, 2L, 9L, 10000L))
  expect_identical(s$p_value[2], 1 / 10001)
  expect_equal(s$p_at_least_m, s$n_at_least_m / 10000, tolerance = 1e-12)
  printed <- capture.output(print(r))
  expect_false(any(grepl("< 1/", printed, fixed = TRUE)))
  expect_true(any(grepl(" 0.0005$", printed)))
  expect_true(any(grepl(" 0.00009999$", printed)))
  expect_false(any(grepl("e", hierarchies:::p_value_text(s$p_value, 4))))
})

test_that("p-values print as format.pval writes each", {
  cases <- list(
    list(p = 0.0004, text = "0.0004"),
    list(p = 0.5, text = "0.5"),
    list(p = 1, text = "1"),
    list(p = 1 / 10001, text = "0.00009999"),
    list(p = 0.123456, text = "0.1235")
  )
  for (case in cases) {
    expect_identical(hierarchies:::p_value_text(case$p, 4), case$text)
  }
  expect_identical(hierarchies:::p_value_text(c(0.0004, 0.5, 1 / 10001), 4), c("0.0004", "0.5", "0.00009999"))
})

test_that("numbers in messages are written for people", {
  cases <- list(list(x = 1e300, text = "1e+300"), list(x = 2^53, text = "9007199254740992"),
                list(x = 2147483647, text = "2147483647"), list(x = 2.5, text = "2.5"), list(x = -1, text = "-1"))
  for (case in cases) expect_identical(hierarchies:::number_text(case$x), case$text)
  expect_error(transitive_paths(hierarchy(3), max_paths = 1e300), "must be from 0 to 9007199254740992, not 1e\\+300$")
  expect_error(transitive_paths(hierarchy(3), iterations = 1e12), "not 1000000000000$")
})
