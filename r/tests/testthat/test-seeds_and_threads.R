# Seeds drawn from R's generator, so that set.seed() governs a run; the seed
# kept to repeat it; -1 for the programs' numbers. Thread counts from the
# argument, the option and the environment, capped at 1024.

runs <- list(
  paths = function(seed, generator = "philox") {
    transitive_paths(mixed_matrix(), iterations = 300, seed = seed, threads = 2, generator = generator)
  },
  loops = function(seed, generator = "philox") {
    loop_distribution(6, 0.4, iterations = 300, seed = seed, threads = 2, generator = generator)
  }
)

for (name in names(runs)) {
  run <- runs[[name]]
  test_that(paste("set.seed() governs the", name, "run of either generator, and its seed repeats it"), {
    set.seed(42)
    a <- run(NULL, "classic")
    set.seed(42)
    expect_identical(computed(run(NULL, "classic")), computed(a))
    expect_true(a$seed >= 1 && a$seed <= .Machine$integer.max && a$seed == round(a$seed))
    expect_identical(computed(run(a$seed, "classic")), computed(a))
  })
  test_that(paste("set.seed() governs the", name, "run, and its seed repeats it"), {
    set.seed(42)
    a <- run(NULL)
    b <- run(NULL)
    set.seed(42)
    again <- run(NULL)
    expect_identical(computed(again), computed(a))
    expect_false(identical(a$seed, b$seed))
    expect_false(identical(computed(a)[[1]], computed(b)[[1]]))
    expect_true(a$seed >= 0 && a$seed < 2^53 && a$seed == round(a$seed))
    expect_identical(computed(run(a$seed)), computed(a))
    # A seed given, and a call refused, leave R's generator alone.
    state <- .Random.seed
    run(7)
    expect_identical(.Random.seed, state)
    expect_error(transitive_paths(hierarchy(3), iterations = 0))
    expect_error(loop_distribution(3, 0.5, threads = 0))
    expect_identical(.Random.seed, state)
  })
}

test_that("the classic generator with seed = -1 is the programs' run", {
  expect_identical(transitive_paths(matrix(c(0, 0, 1, 0), 2), iterations = 6, generator = "classic",
                                    seed = -1)$summary$p_at_least_m,
                   0.8333333333333334)
  expect_identical(loop_distribution(3, cell_theta = .5, iterations = 4, generator = "classic",
                                     seed = -1)$distribution$matrices,
                   c(0L, 2L, 2L, 2L, 2L))
})

test_that("cell_theta comes second in loop_distribution", {
  d <- loop_distribution(5, 0.5, generator = "classic", seed = -1, threads = 1)
  expect_identical(d$iterations, 1000L)
  expect_identical(d$cell_theta, 0.5)
  expect_identical(computed(d), computed(loop_distribution(species = 5, cell_theta = 0.5, iterations = 1000, generator = "classic", seed = -1)))
})

test_that("the thread count comes from the argument, the option or the environment, at most 1024", {
  old_option <- options(hierarchies.threads = NULL)
  old <- Sys.getenv("MONTE_CARLO_THREADS", unset = NA)
  on.exit({
    options(old_option)
    if (is.na(old)) Sys.unsetenv("MONTE_CARLO_THREADS") else Sys.setenv(MONTE_CARLO_THREADS = old)
  })
  threads <- function(argument = NULL) hierarchies:::check_threads(argument, quote(f()))
  cases <- list(
    list(environment = "100000", option = NULL, argument = NULL, threads = 1024),
    list(environment = "1024", option = NULL, argument = NULL, threads = 1024),
    list(environment = "7", option = NULL, argument = NULL, threads = 7),
    list(environment = "7", option = 3, argument = NULL, threads = 3),
    list(environment = "7", option = 3, argument = 5, threads = 5),
    list(environment = "100000", option = 1024L, argument = NULL, threads = 1024)
  )
  for (case in cases) {
    Sys.setenv(MONTE_CARLO_THREADS = case$environment)
    options(hierarchies.threads = case$option)
    expect_identical(threads(case$argument), case$threads)
  }
  Sys.unsetenv("MONTE_CARLO_THREADS")
  options(hierarchies.threads = NULL)
  expect_lte(threads(), 1024)
  expect_gte(threads(), 1)
  options(hierarchies.threads = 2)
  expect_identical(transitive_paths(hierarchy(3), iterations = 5, generator = "classic", seed = -1)$threads, 2L)
  expect_identical(loop_distribution(3, 0.5, iterations = 5, generator = "classic", seed = -1)$threads, 2L)
  refusals <- list(list(option = 0, error = "'options\\(hierarchies.threads\\)' must be from 1 to 1024, not 0"),
                   list(option = 5000, error = "must be from 1 to 1024, not 5000"),
                   list(option = "4", error = "'options\\(hierarchies.threads\\)' must be a single whole number"))
  for (case in refusals) {
    options(hierarchies.threads = case$option)
    expect_error(transitive_paths(hierarchy(3), iterations = 5), case$error)
  }
})
