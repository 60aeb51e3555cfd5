# dominance_indices() and dominance_scores(): hand-worked groups, a reference
# written here in R's own terms (matrix products, lm(), every triple), the
# tests' tails, undefined values, thread counts, seeds, inputs and refusals
# (the numbers of kadris-batch --indices: test-batch.R).

# 1 beat 2 three times and lost once, 1 and 3 tied 1-1, 2 beat 3 twice.
tied_group <- matrix(c(0, 3, 1, 1, 0, 2, 1, 0, 0), 3, byrow = TRUE, dimnames = list(c("a", "b", "c"), c("a", "b", "c")))
# A cycle of three and a fourth individual never seen.
cycle_group <- matrix(c(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0), 4, byrow = TRUE)

reference_indices <- function(a, method = "pij") {
  n <- nrow(a)
  upper <- upper.tri(a)
  big <- pmax(a, t(a))[upper]
  small <- pmin(a, t(a))[upper]
  dci <- if (sum(big + small) > 0) sum(big - small) / sum(big + small) else NA_real_
  transitive <- 0
  cyclic <- 0
  if (n >= 3) {
    for (triple in combn(n, 3, simplify = FALSE)) {
      i <- triple[[1]]; j <- triple[[2]]; k <- triple[[3]]
      if (a[i, j] == a[j, i] || a[j, k] == a[k, j] || a[i, k] == a[k, i]) next
      wins <- c(a[i, j] > a[j, i], a[j, k] > a[k, j], a[k, i] > a[i, k])
      if (all(wins) || !any(wins)) cyclic <- cyclic + 1 else transitive <- transitive + 1
    }
  }
  ttri <- if (transitive + cyclic > 0) 4 * (transitive / (transitive + cyclic) - 0.75) else NA_real_
  contests <- a + t(a)
  p <- if (method == "dij") (a + 0.5) / (contests + 1) else ifelse(contests > 0, a / contests, 0)
  diag(p) <- 0
  w <- rowSums(p)
  l <- colSums(p)
  ds <- as.vector(w + p %*% w - l - t(p) %*% l)
  norm_ds <- (ds + n * (n - 1) / 2) / n
  sorted <- sort(norm_ds, decreasing = TRUE)
  rank <- seq_len(n)
  steepness <- if (n >= 2) abs(unname(coef(lm(sorted ~ rank))[[2]])) else NA_real_
  off <- row(a) != col(a)
  v <- rowSums(a > t(a)) + 0.5 * rowSums(a == t(a) & contests > 0 & off)
  u_i <- rowSums(contests == 0 & off)
  u <- sum(u_i) / 2
  h <- NA_real_
  unknown <- which(upper & contests == 0, arr.ind = TRUE)
  if (n >= 2 && nrow(unknown) <= 10) {
    # h' as the mean of h over every way the pairs never seen could go.
    h <- mean(vapply(seq_len(2^nrow(unknown)) - 1, function(fill) {
      filled <- v
      for (k in seq_len(nrow(unknown))) {
        winner <- if (bitwAnd(fill, 2^(k - 1)) != 0) unknown[k, 1] else unknown[k, 2]
        filled[winner] <- filled[winner] + 1
      }
      12 / (n^3 - n) * sum((filled - (n - 1) / 2)^2)
    }, numeric(1)))
  } else if (n >= 2) {
    h <- 12 / (n^3 - n) * sum((v + u_i / 2 - (n - 1) / 2)^2) + 6 * u / (n^3 - n)
  }
  list(dci = dci, ttri = ttri, steepness = steepness, h_prime = h, ds = ds, norm_ds = norm_ds)
}

test_that("hand-worked groups have their values exactly", {
  x <- dominance_indices(tied_group, iterations = 200, seed = 5)
  expect_s3_class(x, "dominance_indices")
  expect_equal(x$DCI, 0.5)
  expect_true(is.na(x$TTRI))
  expect_true(is.na(x$TTRI_P))
  expect_equal(x$H_PRIME, 0.25)
  expect_equal(x$STEEPNESS, 0.375)
  expect_equal(c(x$N, x$CONTESTS, x$KNOWN_PAIRS, x$UNKNOWN_PAIRS, x$TIED_PAIRS), c(3, 8, 3, 0, 1))
  s <- dominance_scores(tied_group)
  expect_identical(s$INDIVIDUAL, c("a", "b", "c"))
  expect_identical(s$DS, c(0.75, 0.75, -1.5))
  expect_identical(s$RANK, 1:3)
  y <- dominance_indices(cycle_group, iterations = 200, seed = 5)
  expect_identical(c(y$DCI, y$TTRI, y$STEEPNESS), c(1, -3, 0))
  expect_equal(y$H_PRIME, 0.3, tolerance = 1e-15)
  expect_equal(y$PROPORTION_UNKNOWN, 0.5)
  pair <- dominance_indices(matrix(c(0, 3, 1, 0), 2, byrow = TRUE), iterations = 100, seed = 1)
  expect_identical(c(pair$DCI, pair$H_PRIME, pair$STEEPNESS), c(0.5, 1, 0.5))
})

test_that("a randomised table of groups agrees with the reference to 1e-12", {
  set.seed(25)
  for (g in 1:40) {
    n <- sample(2:9, 1)
    a <- matrix(sample(0:4, n * n, replace = TRUE), n, n)
    a[matrix(runif(n * n) < runif(1, 0, 0.6), n, n)] <- 0
    diag(a) <- 0
    for (method in c("pij", "dij")) {
      want <- reference_indices(a, method)
      got <- dominance_indices(a, iterations = 10, seed = g, scores = method)
      scores <- dominance_scores(a, scores = method)
      for (name in c("dci", "ttri", "steepness", "h_prime")) {
        expect_equal(got[[toupper(name)]], want[[name]], tolerance = 1e-12, label = paste(name, "of group", g))
      }
      expect_equal(scores$DS, want$ds, tolerance = 1e-12)
      expect_equal(scores$NORM_DS, want$norm_ds, tolerance = 1e-12)
    }
  }
})

test_that("the tails of the tests are those of small groups", {
  # A linear three, one contest a pair: 6 of the 8 direction sets are
  # transitive, so the tails of ttri and h' are 3/4.
  linear <- matrix(c(0, 1, 1, 0, 0, 1, 0, 0, 0), 3, byrow = TRUE)
  x <- dominance_indices(linear, iterations = 20000, seed = 9)
  expect_equal(x$TTRI_P, 0.75, tolerance = 0.02)
  expect_equal(x$H_PRIME_P, 0.75, tolerance = 0.02)
  expect_equal(x$STEEPNESS_P_RIGHT, 0.75, tolerance = 0.02)
  expect_equal(x$STEEPNESS_P_LEFT, 1)
})

test_that("the same numbers for any thread count, other numbers for another seed", {
  set.seed(3)
  a <- matrix(sample(0:30, 400, replace = TRUE), 20, 20)
  diag(a) <- 0
  one <- dominance_indices(a, iterations = 3001, seed = 42, threads = 1)
  for (threads in c(3, 8)) {
    many <- dominance_indices(a, iterations = 3001, seed = 42, threads = threads)
    expect_identical(as.data.frame(many), as.data.frame(one))
    expect_identical(attr(many, "scores"), attr(one, "scores"))
  }
  other <- dominance_indices(a, iterations = 3001, seed = 43, threads = 1)
  expect_false(identical(c(other$H_PRIME_P, other$STEEPNESS_P_RIGHT, other$TTRI_P),
                         c(one$H_PRIME_P, one$STEEPNESS_P_RIGHT, one$TTRI_P)))
  set.seed(7)
  first <- dominance_indices(a, iterations = 50)
  set.seed(7)
  expect_identical(dominance_indices(a, iterations = 50), first)
})

test_that("the inputs give the same win counts, and a list gives a row per group", {
  contests <- data.frame(winner = c("a", "a", "a", "b", "a", "c", "b", "b"),
                         loser = c("b", "b", "b", "a", "c", "a", "c", "c"))
  from_edges <- dominance_indices(contests, input = "edges", iterations = 100, seed = 2)
  from_counts <- dominance_indices(tied_group, iterations = 100, seed = 2)
  expect_identical(as.data.frame(from_edges), as.data.frame(from_counts))
  linear <- matrix(c(0L, 1L, 1L, 0L, 0L, 1L, 0L, 0L, 0L), 3, byrow = TRUE)
  expect_identical(as.data.frame(dominance_indices(linear, input = "matrix", iterations = 10, seed = 1)),
                   as.data.frame(dominance_indices(linear, iterations = 10, seed = 1)))
  both <- dominance_indices(list(tied = tied_group, cycle = cycle_group), iterations = 100, seed = 2)
  expect_identical(both$GROUP, c("tied", "cycle"))
  expect_identical(as.data.frame(both)[1, -1], as.data.frame(from_counts), ignore_attr = TRUE)
  expect_identical(unique(attr(both, "scores")$GROUP), c("tied", "cycle"))
  expect_identical(class(as.data.frame(both)), "data.frame")
})

test_that("undefined indices print with their reasons", {
  out <- capture.output(print(dominance_indices(tied_group, iterations = 10, seed = 1)))
  expect_true(any(grepl("NA (no triad whose three pairs are all decided)", out, fixed = TRUE)))
  unseen <- dominance_indices(matrix(0, 2, 2), iterations = 10, seed = 1)
  expect_true(all(is.na(c(unseen$DCI, unseen$TTRI, unseen$TTRI_P))))
  expect_identical(c(unseen$H_PRIME, unseen$STEEPNESS), c(1, 0))  # h' = 6 / 6 for the one pair never seen
  shown <- capture.output(print(unseen))
  expect_true(any(grepl("NA (no contest was seen)", shown, fixed = TRUE)))
  expect_true(any(grepl("NA (fewer than three individuals)", shown, fixed = TRUE)))
  expect_true(any(grepl("Dominance scores", capture.output(summary(dominance_indices(tied_group, iterations = 10,
                                                                                     seed = 1))))))
})

test_that("bad arguments are refused", {
  expect_error(dominance_indices(tied_group, scores = "wins"), "'scores'")
  expect_error(dominance_indices(tied_group, iterations = 0), "'iterations'")
  expect_error(dominance_indices(tied_group, seed = -1), "'seed'")
  expect_error(dominance_indices(-tied_group), "count of wins")
  expect_error(dominance_indices(tied_group, input = "matrix"), "0 or 1")
  expect_error(dominance_indices(), "'m' is missing")
  expect_error(dominance_indices(list()), "empty list")
})
