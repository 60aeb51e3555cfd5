# The same numbers as the batch commands: kadris-batch and veltor-batch
# (named by KADRIS_BATCH and VELTOR_BATCH) run on the same input with
# --format json, and every table must be identical to R's, bit for bit.

# The JSON document of a batch command, or a skip when it is not named.
batch_json <- function(variable, args) {
  command <- Sys.getenv(variable)
  if (command == "") skip(paste(variable, "does not name the batch command to compare with"))
  expect_true(file.exists(command), label = paste(variable, "=", command, "exists"))
  errors <- tempfile()
  output <- suppressWarnings(system2(command, c(args, "--format", "json"), stdout = TRUE, stderr = errors))
  expect_null(attr(output, "status"), label = paste(c(command, args, readLines(errors)), collapse = " "))
  jsonlite::fromJSON(paste(output, collapse = "\n"), simplifyVector = TRUE)
}

# A field of a JSON object whatever the letter case of its name.
field <- function(object, name) {
  at <- match(tolower(name), tolower(names(object)))
  if (is.na(at)) stop("the JSON object has no field ", name, "; it has ", paste(names(object), collapse = ", "))
  object[[at]]
}

# R's snake_case columns and the batch commands' names for them: `count`,
# the possible sets, is T in kadris-batch's summary and COUNT in
# veltor-batch's distribution.
batch_names <- c(length = "L", count = "T", path_theta = "THETA", m = "M", mean = "MEAN", exact_mean = "EXACT_MEAN",
                 p_at_least_m = "P_AT_LEAST_M", n_at_least_m = "N_AT_LEAST_M", p_value = "P_VALUE", paths = "PATHS",
                 matrices = "MATRICES", probability = "PROBABILITY", loops = "LOOPS")
loop_names <- c(batch_names[names(batch_names) != "count"], count = "COUNT")

# The columns of a JSON table under R's names, in R's column order, counts as
# doubles.
json_table <- function(rows, columns, names = batch_names) {
  as.data.frame(lapply(setNames(columns, columns), function(column) as.double(field(rows, names[[column]]))))
}

# The summary of a kadris-batch document under R's names. A batch command
# that does not give the random matrices that reached M has them counted
# here from its null distribution, and the p-value from them.
json_summary <- function(json, columns) {
  rows <- field(json, "summary")
  if (!"n_at_least_m" %in% tolower(names(rows))) {
    null <- field(json, "null")
    reached <- mapply(function(l, m) sum(null$MATRICES[null$L == l & null$PATHS >= m]), rows$L, rows$M)
    rows$N_AT_LEAST_M <- reached
    rows$P_VALUE <- (reached + 1) / (field(field(json, "input"), "iterations") + 1)
  }
  json_table(rows, columns)
}

r_table <- function(frame) as.data.frame(lapply(frame, as.double))

# Tables bit for bit, but for counts beyond 2^53 (T, M and COUNT of large
# communities): R holds the nearest double of the core's exact count, and
# jsonlite reads the JSON's exact digits to within an ulp or two of it.
expect_same_table <- function(actual, expected) {
  big <- vapply(expected, function(column) any(abs(column) > 2^53), logical(1))
  expect_identical(actual[!big], expected[!big])
  for (column in names(expected)[big]) {
    exact <- abs(expected[[column]]) <= 2^53
    expect_identical(actual[[column]][exact], expected[[column]][exact], label = column)
    expect_equal(actual[[column]][!exact], expected[[column]][!exact], tolerance = 1e-15, label = column)
  }
}

number_text <- function(x) format(x, digits = 17, scientific = FALSE)

random_matrix <- function(n, seed, fill = 0.5) {
  old <- if (exists(".Random.seed", globalenv())) get(".Random.seed", globalenv())
  on.exit(if (is.null(old)) rm(".Random.seed", envir = globalenv()) else assign(".Random.seed", old, globalenv()))
  set.seed(seed)
  matrix(rbinom(n * n, 1, fill), n, n, dimnames = list(paste0("sp", seq_len(n)), paste0("sp", seq_len(n))))
}

most <- hierarchies:::species_limits()[["most"]]

# max_paths NULL leaves both at their default, seed NULL the generator's
# default seed (philox 1, classic -1), generator NULL philox. The complete
# hierarchy of 20 species has 2^20 - 21 paths: both cut the listing at the
# same path.
kadris_cases <- list(
  list(m = matrix(c(0, 0, 1, 0), 2), iterations = 6, seed = NULL, threads = NULL, max_paths = NULL,
       generator = "classic", null = NULL),
  list(m = matrix(c(0, 0, 1, 0), 2), iterations = 6, seed = NULL, threads = NULL, max_paths = NULL,
       generator = NULL, null = NULL),
  list(m = mixed_matrix(), iterations = 3000, seed = -7, threads = 3, max_paths = NULL, generator = "classic",
       null = NULL),
  list(m = mixed_matrix(), iterations = 3000, seed = 2^53, threads = 3, max_paths = NULL, generator = "philox",
       null = "dyads"),
  # The largest community sparse, as large groups are: at fill 0.5 its
  # random matrices hold millions of paths each.
  list(m = random_matrix(most, 5, fill = 0.05), iterations = 700, seed = 2^31 - 1, threads = 2, max_paths = NULL,
       generator = "classic", null = NULL),
  list(m = random_matrix(most, 6, fill = 0.05), iterations = 300, seed = 12, threads = 2, max_paths = NULL,
       generator = NULL, null = "dyads"),
  list(m = hierarchy(70), iterations = 20, seed = -3, threads = 2, max_paths = 9000, generator = "classic",
       null = NULL),
  list(m = hierarchy(20), iterations = 40, seed = 3, threads = 2, max_paths = 9000, generator = NULL, null = NULL)
)

default_seed <- function(generator) if (identical(generator, "classic")) -1 else 1

for (case in kadris_cases) {
  test_that(sprintf("transitive_paths gives kadris-batch's numbers for %d species, %d iterations",
                    nrow(case$m), case$iterations), {
    file <- tempfile(fileext = ".csv")
    # The species names travel in the file only when the matrix has them.
    if (is.null(dimnames(case$m))) {
      write.table(case$m, file, row.names = FALSE, col.names = FALSE)
    } else {
      write.csv(case$m, file)
    }
    args <- c("--iterations", case$iterations,
              if (!is.null(case$seed)) c("--seed", number_text(case$seed)),
              if (!is.null(case$threads)) c("--threads", case$threads),
              if (!is.null(case$generator)) c("--generator", case$generator),
              if (!is.null(case$null)) c("--null", case$null),
              if (!is.null(case$max_paths)) c("--max-paths", number_text(case$max_paths)), file)
    json <- batch_json("KADRIS_BATCH", args)
    warned <- FALSE
    r <- withCallingHandlers(
      transitive_paths(case$m, case$iterations, seed = if (is.null(case$seed)) default_seed(case$generator) else case$seed,
                       threads = case$threads, max_paths = if (is.null(case$max_paths)) 100000 else case$max_paths,
                       generator = if (is.null(case$generator)) "philox" else case$generator, null = case$null),
      warning = function(w) {
        warned <<- grepl("strongly transitive paths found", conditionMessage(w))
        invokeRestart("muffleWarning")
      })

    input <- field(json, "input")
    expect_identical(as.character(field(input, "names")), r$species)
    expect_identical(unname(field(input, "matrix")), unname(r$matrix))
    expect_identical(field(input, "fill"), r$fill)
    expect_identical(as.double(field(input, "seed")), r$seed)
    expect_identical(c(field(input, "generator"), field(input, "null")), c(r$generator, r$null_model))
    expect_identical(field(json, "p_global"), r$p_global)
    expect_same_table(r_table(r$summary), json_summary(json, names(r$summary)))
    expect_identical(r_table(r$null), json_table(field(json, "null"), names(r$null)))
    expect_identical(as.double(field(json, "max_paths")), if (is.null(case$max_paths)) 1e5 else case$max_paths)
    expect_equal(as.double(field(json, "paths_found")), r$paths_found, tolerance = 1e-15)
    expect_identical(field(json, "listing_complete"), r$listing_complete)
    expect_identical(warned, !r$listing_complete)
    expect_identical(as.double(field(json, "paths_listed")), as.double(length(r$paths)))
    expect_identical(r$paths, lapply(field(field(json, "paths"), "species"), as.character))
  })
}

loop_cases <- list(
  list(species = 3, iterations = 4, cell_theta = 0.5, seed = NULL, threads = NULL, generator = "classic"),
  list(species = 3, iterations = 4, cell_theta = 0.5, seed = NULL, threads = NULL, generator = NULL),
  list(species = 6, iterations = 3000, cell_theta = 0.7, seed = -99, threads = 2, generator = "classic"),
  list(species = 40, iterations = 300, cell_theta = 0.3, seed = 99, threads = 2, generator = "philox"),
  list(species = most, iterations = 500, cell_theta = 0.1, seed = -2^31, threads = 3, generator = "classic")
)

for (case in loop_cases) {
  test_that(sprintf("loop_distribution gives veltor-batch's numbers for %d species, cell_theta %s",
                    case$species, case$cell_theta), {
    args <- c("--species", case$species, "--iterations", case$iterations, "--theta", number_text(case$cell_theta),
              if (!is.null(case$seed)) c("--seed", number_text(case$seed)),
              if (!is.null(case$threads)) c("--threads", case$threads),
              if (!is.null(case$generator)) c("--generator", case$generator))
    json <- batch_json("VELTOR_BATCH", args)
    d <- loop_distribution(case$species, cell_theta = case$cell_theta, iterations = case$iterations,
                           seed = if (is.null(case$seed)) default_seed(case$generator) else case$seed,
                           threads = case$threads, generator = if (is.null(case$generator)) "philox" else case$generator)

    input <- field(json, "input")
    expect_identical(field(input, "theta"), d$cell_theta)
    expect_identical(as.double(field(input, "seed")), d$seed)
    expect_identical(field(input, "generator"), d$generator)
    # The batch lists every number of loops up to COUNT, as the result file
    # does; R only those that occurred, and no loops always.
    rows <- json_table(field(json, "distribution"), names(d$distribution), loop_names)
    listed <- rows$loops == 0 | rows$matrices > 0
    expect_identical(rows[!listed, c("matrices", "probability")],
                     data.frame(matrices = numeric(sum(!listed)), probability = numeric(sum(!listed)),
                                row.names = which(!listed)))
    expected <- rows[listed, ]
    rownames(expected) <- NULL
    expect_same_table(r_table(d$distribution), expected)
  })
}

test_that("the numbers of kadris-batch --indices", {
  file <- tempfile(fileext = ".csv")
  tied_group <- matrix(c(0, 3, 1, 1, 0, 2, 1, 0, 0), 3, byrow = TRUE)
  utils::write.table(tied_group, file, sep = ",", row.names = FALSE, col.names = FALSE)
  json <- batch_json("KADRIS_BATCH", c("--input", "counts", "--indices", "--iterations", "10",
                                       "--index-iterations", "2000", "--seed", "11", file))
  x <- dominance_indices(tied_group, iterations = 2000, seed = 11)
  indices <- json$indices
  for (column in c("DCI", "H_PRIME", "H_PRIME_P", "STEEPNESS", "STEEPNESS_P_RIGHT", "STEEPNESS_P_LEFT")) {
    expect_identical(x[[column]], indices[[column]], label = column)
  }
  expect_null(indices$TTRI)
  expect_identical(dominance_scores(tied_group)$NORM_DS, json$scores$NORM_DS)
})
