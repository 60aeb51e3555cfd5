# What the results show: print folds the lengths that say nothing, summary
# wraps long lists, the per-individual results, tidy() and glance(), the
# sociomatrix heat map, labels inside their panels, whole-number count axes,
# autoplot's arguments, the progress line's time left, and the default
# thread count under an affinity mask.

# One strict triple among `n` species.
one_triple <- function(n) {
  m <- matrix(0, n, n)
  m[1, 2:3] <- 1
  m[2, 3] <- 1
  m
}

test_that("print folds the lengths where m = 0 and no random matrix had a path", {
  r <- transitive_paths(one_triple(149), iterations = 20, seed = 1, threads = 1)
  printed <- capture.output(print(r))
  expect_lt(length(printed), 12)
  expect_true(any(grepl("^length 3 to 148: m = 0, and no path in any random matrix$", printed)))
  expect_true(any(grepl("^ +1 +11026 ", printed)))
  # A length with paths in some random matrix stays, even with m = 0.
  dense <- transitive_paths(hierarchy(5), iterations = 20, seed = 1, threads = 1)
  expect_false(any(grepl("no path in any random matrix", capture.output(print(dense)))))
})

test_that("summary wraps long lists of names to the console's width", {
  names <- paste0("individual_", 1:60)
  m <- one_triple(60)
  dimnames(m) <- list(names, names)
  old <- options(width = 70)
  on.exit(options(old))
  printed <- capture.output(print(summary(transitive_paths(m, iterations = 5, seed = 1, threads = 1))))
  expect_true(all(nchar(printed) <= 95))
  expect_true(any(grepl("^60 species: individual_1, individual_2,", printed)))
  expect_true(any(grepl("^  individual_", printed)))
})

test_that("per individual: paths headed and belonged to, and the place on the longest path", {
  m <- hierarchy(4, c("a", "b", "c", "d"))
  m["c", "b"] <- 1  # b and c now both beat each other: no path holds both
  r <- transitive_paths(m, iterations = 5, seed = 1, threads = 1)
  expected <- data.frame(species = c("a", "b", "c", "d"), heads = c(0L, 0L, 0L, 0L), belongs = c(0L, 0L, 0L, 0L),
                         place = rep(NA_integer_, 4))
  for (path in r$paths) {
    expected$heads[expected$species == path[[1]]] <- expected$heads[expected$species == path[[1]]] + 1L
    expected$belongs[expected$species %in% path] <- expected$belongs[expected$species %in% path] + 1L
  }
  longest <- r$paths[[which.max(lengths(r$paths))]]
  expected$place[match(longest, expected$species)] <- seq_along(longest)
  expect_identical(r$individuals, expected)
  expect_identical(r$individuals$place[[1]], 1L)
  h <- transitive_paths(hierarchy(5), iterations = 5, seed = 1, threads = 1)
  # In a strict hierarchy of 5, individual i heads every set of 2 or more whose
  # top it is, 2^(5 - i) - 1, and belongs to every set of 2 or more with it, 2^4 - 1.
  expect_identical(h$individuals$heads, c(15L, 7L, 3L, 1L, 0L))
  expect_identical(h$individuals$belongs, rep(15L, 5))
  expect_identical(h$individuals$place, 1:5)
  # Unknown when the listing is cut short, and no warning for max_paths = 0.
  expect_silent(cut <- transitive_paths(hierarchy(5), iterations = 5, seed = 1, threads = 1, max_paths = 0))
  expect_true(all(is.na(cut$individuals[c("heads", "belongs", "place")])))
})

test_that("tidy() and glance() give one row per length and one per analysis", {
  skip_if_not_installed("generics")
  r <- transitive_paths(hierarchy(4), iterations = 20, seed = 2, threads = 1)
  tidied <- generics::tidy(r)
  expect_identical(as.data.frame(tidied), r$summary)
  expect_identical(nrow(generics::tidy(r, "individuals")), 4L)
  expect_identical(nrow(generics::tidy(r, "paths")), sum(lengths(r$paths)))
  expect_identical(as.data.frame(generics::tidy(r, "null")), r$null)
  glanced <- generics::glance(r)
  expect_identical(nrow(glanced), 1L)
  expect_identical(glanced$species, 4L)
  expect_identical(glanced$fill, 0.5)
  expect_identical(glanced$paths, 11)
  expect_identical(glanced$longest, 3L)
  expect_identical(glanced$seed, 2)
  expect_error(generics::tidy(r, "everything"), "'table' must be one of")
  d <- loop_distribution(4, 0.5, iterations = 20, seed = 2, threads = 1)
  expect_identical(as.data.frame(generics::tidy(d)), d$distribution)
  expect_identical(generics::glance(d)$cell_theta, 0.5)
  # Results of groups bind into one table with the group's name first.
  groups <- suppressWarnings(read_groups(system.file("extdata", "sites", package = "hierarchies"), keep_going = TRUE))
  results <- lapply(groups, transitive_paths, iterations = 20, seed = 2, threads = 1)
  every <- do.call(rbind, lapply(results, generics::glance))
  expect_identical(every$group, names(groups))
  expect_identical(every$species, c(5L, 20L, 4L, 4L))
  long <- do.call(rbind, lapply(results, generics::tidy))
  expect_identical(unique(long$group), names(groups))
  expect_identical(nrow(long), sum(c(5L, 20L, 4L, 4L) - 1L))
})

test_that("plot(type = \"matrix\") draws the matrix in the order of the hierarchy", {
  m <- hierarchy(4, c("a", "b", "c", "d"))[4:1, 4:1]
  r <- transitive_paths(m, iterations = 5, seed = 1, threads = 1)
  expect_identical(rownames(r$matrix), c("d", "c", "b", "a"))
  calls <- drawn(plot(r, type = "matrix"))
  images <- operations(calls, "C_image")
  expect_length(images, 1)
  # The image's colours by column (dominated) and from the bottom row: read
  # back top row first, a (place 1) dominates every other.
  z <- matrix(images[[1]]$args[[3]], 4, 4)
  expect_identical(t(z[, 4:1]), matrix(as.integer(hierarchy(4)), 4))
  expect_true(given(calls, "C_axis", c("a", "b", "c", "d")))
  expect_error(plot(r, type = "matrix", which = 1), "not for type = \"matrix\"")
  expect_error(plot(r, type = "heat"), "'type' must be one of \"null\", \"matrix\"")
})

test_that("the label of M lies inside its panel at the default and at small sizes", {
  m <- read.csv(system.file("extdata", "meadow.csv", package = "hierarchies"), row.names = 1)
  r <- transitive_paths(m, iterations = 500, seed = 5, threads = 1)
  for (size in list(c(7, 7), c(3, 2.5), c(2, 2))) {
    grDevices::pdf(NULL, width = size[1], height = size[2])
    for (l in r$summary$length[r$summary$m > 0]) {
      graphics::par(mar = c(3, 3, 2, 0.5))
      plot(r, which = l)
      usr <- graphics::par("usr")
      label <- sprintf("M = %s, p %s", r$summary$m[l], hierarchies:::p_label(r$summary$p_value[l]))
      at <- hierarchies:::label_place(r$summary$m[l], label, usr, 0.8)
      width <- graphics::strwidth(label, cex = at$cex)
      left <- if (at$adj == 0) at$x else at$x - width
      expect_gte(left, usr[1])
      expect_lte(left + width, usr[2] + 1e-9)
    }
    grDevices::dev.off()
  }
})

test_that("autoplot: labels in the panel's corner, whole-number breaks, and no argument dropped", {
  skip_if_not_installed("ggplot2")
  m <- read.csv(system.file("extdata", "meadow.csv", package = "hierarchies"), row.names = 1)
  r <- transitive_paths(m, iterations = 300, seed = 5, threads = 1)
  p <- ggplot2::autoplot(r)
  built <- ggplot2::ggplot_build(p)
  for (panel in built$layout$panel_params) {
    breaks <- panel$x$breaks[!is.na(panel$x$breaks)]
    expect_true(all(breaks == round(breaks)))
  }
  labels <- ggplot2::layer_data(p, 3)
  expect_true(all(is.infinite(labels$x)))
  expect_true(all(labels$hjust == ifelse(labels$x > 0, 1, 0)))
  expect_identical(ggplot2::layer_data(ggplot2::autoplot(r, fill = "red"), 1)$fill[1], "red")
  expect_identical(ggplot2::layer_data(ggplot2::autoplot(r, observed_colour = "blue"), 2)$colour[1], "blue")
  expect_error(ggplot2::autoplot(r, bins = 3), "autoplot\\(\\) does not take bins; it takes which, fill, colour")
  d <- loop_distribution(6, 0.5, iterations = 50, seed = 1, threads = 1)
  expect_error(ggplot2::autoplot(d, alpha = 0.5), "does not take alpha")
  expect_identical(hierarchies:::whole_breaks(c(-0.6, 1.6)), c(0, 1))
  expect_identical(hierarchies:::whole_breaks(c(0, 12)), c(0, 2, 4, 6, 8, 10, 12))
})

test_that("the time left follows the measured rate, and the line is cleared at the end", {
  expect_identical(hierarchies:::seconds_left(440, 1000, 2), 560 * 2 / 440)
  expect_true(is.na(hierarchies:::seconds_left(0, 1000, 2)))
  cases <- list(list(s = 2.5, text = "3s"), list(s = 59.2, text = "1m 00s"), list(s = 185, text = "3m 05s"),
                list(s = 3725, text = "1h 02m"), list(s = NA, text = "?"))
  for (case in cases) expect_identical(hierarchies:::duration_text(case$s), case$text)
  expect_identical(hierarchies:::progress_text("random matrices", 440, 1000, 2), "random matrices  44% | ETA: 3s")
  old <- options(hierarchies.progress = TRUE)
  on.exit(options(old))
  shown <- textConnection("line", "w", local = TRUE)
  bar <- hierarchies:::progress_bar(1000, "random matrices", started = Sys.time() - 2, use_cli = FALSE,
                                    output = shown)
  bar$report(500)
  bar$finish()
  close(shown)
  written <- paste(line, collapse = "")
  expect_match(written, "random matrices  50% \\| ETA: [0-9]s")
  # The last thing written blanks the line and returns to its start.
  expect_match(written, "\r +\r$")
  # The count of a large observed matrix first, with its own line, cleared
  # when the iterations begin.
  shown <- textConnection("line", "w", local = TRUE)
  bar <- hierarchies:::progress_bar(1000, "random matrices", started = Sys.time() - 4, use_cli = FALSE,
                                    output = shown)
  bar$report(10, branches = 40)
  bar$report(500)
  bar$finish()
  close(shown)
  written <- paste(line, collapse = "")
  expect_match(written, "^\rcounting the observed paths  25% \\| ETA: [0-9]+s\r +\r\rrandom matrices  50% \\| ETA: ")
  expect_match(written, "\r +\r$")
})

test_that("the default thread count follows the affinity mask", {
  skip_on_os(c("windows", "mac"))
  taskset <- Sys.which("taskset")
  skip_if(taskset == "", "no taskset")
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(sprintf(".libPaths(%s)", paste(deparse(.libPaths()), collapse = "")), "library(hierarchies)",
               "Sys.unsetenv('MONTE_CARLO_THREADS')",
               "cat(transitive_paths(matrix(c(0, 1, 0, 0), 2), iterations = 2, seed = 1)$threads)"), script)
  one <- system2(taskset, c("-c", "0", file.path(R.home("bin"), "Rscript"), "--vanilla", script), stdout = TRUE)
  expect_identical(one, "1")
  # The option comes before the mask.
  writeLines(c(readLines(script)[1:3], "options(hierarchies.threads = 3)",
               "cat(transitive_paths(matrix(c(0, 1, 0, 0), 2), iterations = 2, seed = 1)$threads)"), script)
  expect_identical(system2(taskset, c("-c", "0", file.path(R.home("bin"), "Rscript"), "--vanilla", script),
                           stdout = TRUE), "3")
})
