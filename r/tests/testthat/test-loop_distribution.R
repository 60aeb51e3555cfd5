# loop_distribution(): the worked examples of the veltor result file, the
# shape of the result, THETA in single precision, threads and seeds.

test_that("the table holds, per loop length, no loops and every other number that occurred", {
  # The three-species worked example: 4 matrices, THETA .5.
  d <- loop_distribution(3, iterations = 4, cell_theta = .5, generator = "classic", seed = -1)
  expect_s3_class(d, "loop_distribution")
  expect_identical(d$distribution, data.frame(length = c(1L, 1L, 1L, 2L, 2L), loops = c(0L, 1L, 3L, 0L, 1L),
                                              count = c(3L, 3L, 3L, 1L, 1L), matrices = c(0L, 2L, 2L, 2L, 2L),
                                              probability = c(0, .5, .5, .5, .5)))
  # No loops is listed when it never occurred.
  expect_identical(loop_distribution(2, iterations = 1, cell_theta = .5, generator = "classic", seed = -1)$distribution,
                   data.frame(length = 1L, loops = 0:1, count = 1L, matrices = 0:1, probability = c(0, 1)))

  d <- loop_distribution(6, iterations = 300, cell_theta = 0.7, generator = "classic", seed = -99, threads = 2)
  expect_named(d, c("distribution", "call", "species", "iterations", "cell_theta", "seed", "generator", "threads"))
  expect_identical(d$species, 6L)
  expect_identical(d$iterations, 300L)
  expect_identical(d$seed, -99)
  expect_identical(d$threads, 2L)
  expect_identical(unique(d$distribution$length), 1:5)
  for (l in 1:5) {
    rows <- d$distribution[d$distribution$length == l, ]
    expect_identical(rows$loops[1], 0L)
    expect_identical(unique(rows$count), as.integer(choose(6, l + 1)))
    expect_false(is.unsorted(rows$loops, strictly = TRUE))
    expect_true(all(rows$matrices[-1] > 0))
    expect_lte(max(rows$loops), rows$count[1])
    expect_identical(sum(rows$matrices), 300L)
    # Shares of 300 rounded to single precision.
    expect_identical(rows$probability, to_single(rows$matrices / 300))
  }
})

test_that("20 species: every loop length, its possible sets, every matrix tallied", {
  d <- loop_distribution(20, 0.4, 200, generator = "classic", seed = -1, threads = 3)
  expect_identical(d$species, 20L)
  expect_identical(unique(d$distribution$length), 1:19)
  by_length <- split(d$distribution, d$distribution$length)
  expect_identical(unname(vapply(by_length, function(rows) sum(rows$matrices), integer(1))), rep(200L, 19))
  expect_identical(unname(vapply(by_length, function(rows) unique(rows$count), integer(1))),
                   as.integer(choose(20, 2:20)))
  expect_identical(d$distribution$probability, to_single(d$distribution$matrices / 200))
  expect_identical(computed(loop_distribution(20, 0.4, 200, generator = "classic", seed = -1, threads = 1)), computed(d))
})

test_that("cell_theta is the nearest single-precision value to the double given", {
  expect_identical(loop_distribution(3, 2, cell_theta = 0.1, threads = 1, generator = "classic", seed = -1)$cell_theta, 0.100000001490116119384765625)
  expect_identical(loop_distribution(3, 2, cell_theta = 0.5, threads = 1, generator = "classic", seed = -1)$cell_theta, 0.5)
  # Two doubles that round to the same float give the same matrices.
  a <- loop_distribution(7, 500, cell_theta = 0.3, threads = 1, generator = "classic", seed = -1)
  b <- loop_distribution(7, 500, cell_theta = 0.3 + 2^-40, threads = 1, generator = "classic", seed = -1)
  expect_identical(computed(b), computed(a))
})

test_that("THETA 0 and 1 give no loops and every loop", {
  none <- loop_distribution(4, 10, cell_theta = 0, threads = 1, generator = "classic", seed = -1)$distribution
  expect_identical(none$matrices[none$loops == 0], rep(10L, 3))
  all <- loop_distribution(4, 10, cell_theta = 1, threads = 1, generator = "classic", seed = -1)$distribution
  # With every off-diagonal cell 1 no pair is decided: no loops either way.
  expect_identical(all$matrices[all$loops == 0], rep(10L, 3))
})

test_that("every thread count gives the same numbers; another seed other matrices", {
  one <- loop_distribution(8, 6000, cell_theta = 0.4, threads = 1, generator = "classic", seed = -1)
  for (threads in c(2, 5)) {
    expect_identical(computed(loop_distribution(8, 6000, cell_theta = 0.4, threads = threads, generator = "classic", seed = -1)), computed(one))
  }
  expect_false(identical(loop_distribution(8, 6000, cell_theta = 0.4, generator = "classic", seed = -3)$distribution, one$distribution))
})

test_that("print, summary and plot show the distribution", {
  d <- loop_distribution(4, 40, cell_theta = 0.5, threads = 1, generator = "classic", seed = -1)
  printed <- capture.output(print(d))
  expect_match(printed[1], "of 4 species")
  expect_true(any(grepl("cell_theta = 0.5: 40 matrices", printed, fixed = TRUE)))
  s <- summary(d)
  expect_s3_class(s, "summary.loop_distribution")
  expect_identical(s$overview$length, 1:3)
  expect_identical(s$overview$count, c(6L, 4L, 1L))
  expect_identical(s$overview$with_loops, vapply(1:3, function(l) {
    sum(d$distribution$matrices[d$distribution$length == l & d$distribution$loops > 0])
  }, integer(1)))
  expect_identical(s$overview$mean_loops, vapply(1:3, function(l) {
    rows <- d$distribution[d$distribution$length == l, ]
    sum(rows$loops * rows$matrices) / 40
  }, double(1)))
  expect_identical(s$occurred, d$distribution[d$distribution$matrices > 0, ])
  expect_true(any(grepl("mean_loops", capture.output(print(s)))))

  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  expect_invisible(plot(d))
})
