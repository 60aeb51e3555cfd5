# The plot methods: the usual arguments of base graphics, the lengths drawn,
# the panels left out, one length in the current figure; autoplot().

# One strict triple among 10 species: lengths 3 to 9 have M = 0, and at a
# fill of 3/90 no random matrix holds a path of them.
sparse <- function() {
  m <- matrix(0, 10, 10)
  m[1, 2:3] <- 1
  m[2, 3] <- 1
  m
}

test_that("the usual arguments reach every panel, or the figure", {
  r <- transitive_paths(hierarchy(4), iterations = 200, generator = "classic", seed = -1, threads = 1)
  d <- loop_distribution(4, 0.5, iterations = 200, generator = "classic", seed = -1, threads = 1)
  cases <- list(
    list(args = list(col = "blue"), routine = "C_rect", value = "blue"),
    list(args = list(border = "orange"), routine = "C_rect", value = "orange"),
    list(args = list(xlab = "pairs ordered"), routine = "C_title", value = "pairs ordered"),
    list(args = list(ylab = "share"), routine = "C_title", value = "share"),
    list(args = list(main = "Four species"), routine = "C_mtext", value = "Four species"),
    list(args = list(main = "One length", which = 2), routine = "C_title", value = "One length"),
    list(args = list(sub = "seed -1"), routine = "C_mtext", value = "seed -1"),
    list(args = list(sub = "seed -1", which = 1), routine = "C_title", value = "seed -1"),
    list(args = list(las = 2), routine = "C_axis", value = 2),
    list(args = list(cex.axis = 0.7), routine = "C_axis", value = 0.7),
    list(args = list(cex.main = 2.5, which = 1), routine = "C_plot_window", value = 2.5),
    list(args = list(cex.lab = 1.7), routine = "C_plot_window", value = 1.7),
    list(args = list(sub = "seed -1", cex.sub = 0.6), routine = "C_mtext", value = 0.6)
  )
  for (result in list(r, d)) {
    for (case in cases) {
      calls <- drawn(do.call(plot, c(list(result), case$args)))
      expect_true(given(calls, case$routine, case$value),
                  label = paste(class(result), deparse(case$args), "reaches", case$routine))
    }
  }
  calls <- drawn(plot(r, col.observed = "purple"))
  expect_true(given(calls, "C_abline", "purple"))
})

test_that("which chooses the lengths; panels that show nothing are left out and named", {
  r <- transitive_paths(sparse(), iterations = 200, generator = "classic", seed = -1, threads = 1)
  expect_identical(r$summary$m, c(3L, 1L, rep(0L, 7)))
  cases <- list(
    list(which = NULL, panels = 2L, note = "left out: L = 3 to 9 (M = 0, and no path in any random matrix)"),
    list(which = 1, panels = 1L, note = NULL),
    list(which = c(1, 5, 9), panels = 3L, note = NULL),
    list(which = 1:9, panels = 9L, note = NULL)
  )
  for (case in cases) {
    calls <- drawn(plot(r, which = case$which))
    expect_identical(panels(calls), case$panels)
    expect_identical(given(calls, "C_mtext", case$note), !is.null(case$note))
  }
  expect_identical(hierarchies:::runs_text(c(1L, 3:7, 9L)), "1, 3 to 7, 9")
  for (which in list(0, 10, "1", NA, numeric(0))) {
    expect_error(plot(r, which = which), "'which' must name lengths from 1 to 9")
  }
  d <- loop_distribution(8, 0.05, iterations = 50, generator = "classic", seed = -1, threads = 1)
  calls <- drawn(plot(d))
  expect_lt(panels(calls), 7)
  expect_true(any(vapply(operations(calls, "C_mtext"), function(call) {
    any(grepl("no loop in any random matrix", unlist(Filter(is.character, call$args))))
  }, logical(1))))
})

test_that("one length draws into the current figure; several leave par() as it was", {
  r <- transitive_paths(hierarchy(4), iterations = 100, generator = "classic", seed = -1, threads = 1)
  d <- loop_distribution(4, 0.5, iterations = 100, generator = "classic", seed = -1, threads = 1)
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  old <- graphics::par(mfrow = c(1, 2), mar = c(4, 4, 1, 1))
  plot(r, which = 2)
  expect_identical(graphics::par("mfg"), c(1L, 1L, 1L, 2L))
  plot(d, which = 2)
  expect_identical(graphics::par("mfg"), c(1L, 2L, 1L, 2L))
  expect_identical(graphics::par("mfrow"), c(1L, 2L))
  expect_identical(graphics::par("mar"), c(4, 4, 1, 1))
  plot(r)
  expect_identical(graphics::par("mfrow"), c(1L, 2L))
  expect_identical(graphics::par("mar"), c(4, 4, 1, 1))
  graphics::par(old)
  expect_invisible(plot(r))
})

test_that("the label beside M gives the p-value, (N_AT_LEAST_M + 1) / (K + 1)", {
  m <- read.csv(system.file("extdata", "meadow.csv", package = "hierarchies"), row.names = 1)
  r <- transitive_paths(m, iterations = 10000, generator = "classic", seed = -1)
  calls <- drawn(plot(r))
  expect_true(given(calls, "C_text", "M = 14, p = 0.0001"))
  expect_true(given(calls, "C_text", "M = 14, p = 0.0005"))
})

test_that("autoplot draws the same lengths with ggplot2", {
  skip_if_not_installed("ggplot2")
  r <- transitive_paths(sparse(), iterations = 200, generator = "classic", seed = -1, threads = 1)
  p <- ggplot2::autoplot(r)
  expect_s3_class(p, "ggplot")
  expect_identical(sort(unique(ggplot2::layer_data(p, 1)$PANEL)), factor(1:2))
  expect_identical(levels(ggplot2::layer_data(ggplot2::autoplot(r, which = c(1, 4, 5)), 1)$PANEL), c("1", "2", "3"))
  expect_identical(ggplot2::layer_data(p, 3)$label[1],
                   paste("M = 3\np =", format.pval(r$summary$p_value[1], digits = 3, scientific = FALSE)))
  d <- loop_distribution(5, 0.5, iterations = 100, generator = "classic", seed = -1, threads = 1)
  q <- ggplot2::autoplot(d, which = 2:3)
  expect_s3_class(q, "ggplot")
  expect_identical(sort(unique(ggplot2::layer_data(q, 1)$PANEL)), factor(1:2))
  expect_error(ggplot2::autoplot(r, which = 12), "'which' must name lengths")
})
