# The observed matrix as R users read it: read.csv() with or without
# row.names = 1 and with either check.names, matrices and data frames; the
# refusals name the species; ones on the diagonal count in the fill.

meadow_file <- function() {
  file <- system.file("extdata", "meadow.csv", package = "hierarchies")
  if (file == "") stop("the meadow matrix was not staged with the package (see stage.sh)")
  file
}

meadow_species <- c("Festuca rubra", "Dactylis glomerata", "Plantago lanceolata", "Trifolium repens",
                    "Achillea millefolium", "Leucanthemum vulgare")

test_that("every usual way of reading the meadow file gives the same analysis", {
  file <- meadow_file()
  reference <- transitive_paths(read.csv(file, row.names = 1, check.names = FALSE), iterations = 50, generator = "classic", seed = -1,
                                threads = 1)
  expect_identical(reference$species, meadow_species)
  cases <- list(
    list(m = read.csv(file, row.names = 1), message = NA),
    list(m = read.csv(file), message = "taking the first column of 'm', \"X\", as the species names"),
    list(m = read.csv(file, check.names = FALSE), message = "taking the first column of 'm', \"\", as the species names"),
    list(m = read.csv(file, stringsAsFactors = TRUE), message = "as the species names"),
    list(m = as.matrix(read.csv(file, row.names = 1)), message = NA),
    list(m = read.table(file, sep = ",", header = TRUE, row.names = 1), message = NA),
    list(m = unname(as.matrix(read.csv(file, row.names = 1))), message = NA, species = as.character(1:6)),
    list(m = read.csv(file, row.names = 1) == 1, message = NA)
  )
  for (case in cases) {
    expect_message(r <- transitive_paths(case$m, iterations = 50, generator = "classic", seed = -1, threads = 1), case$message)
    expect_identical(r$species, if (is.null(case$species)) meadow_species else case$species)
    expect_identical(unname(r$matrix), unname(reference$matrix))
    expect_identical(r$summary, reference$summary)
  }
  skip_if_not_installed("tibble")
  expect_message(r <- transitive_paths(tibble::as_tibble(read.csv(file)), iterations = 50, generator = "classic", seed = -1, threads = 1),
                 "as the species names")
  expect_identical(r$species, meadow_species)
  expect_identical(r$summary, reference$summary)
})

test_that("a bad table is refused with the place, the species and the fix", {
  file <- meadow_file()
  named <- hierarchy(3, c("a", "b", "c"))
  with_cell <- function(m, value, row = 2, column = 3) {
    m[row, column] <- value
    m
  }
  shifted <- read.csv(file, row.names = 1, check.names = FALSE)
  names(shifted)[2:3] <- names(shifted)[3:2]
  words <- as.data.frame(named)
  words$b <- c("x", "y", "z")
  cases <- list(
    list(m = matrix(0, 2, 2, dimnames = list(c("a", "b"), c("b", "a"))),
         error = "differ: row 1 is \"a\", column 1 is \"b\"; name the species the same way"),
    list(m = shifted, error = paste0("differ: row 2 is \"Dactylis glomerata\", column 2 is \"Plantago lanceolata\"",
                                     ".*read.csv\\(file, row.names = 1, check.names = FALSE\\)")),
    list(m = with_cell(named, 2), error = "must be 0 or 1; row 2 \\(b\\), column 3 \\(c\\) holds 2; for win counts .* give input = \"counts\"$"),
    list(m = with_cell(named, NA, 3, 1), error = "missing cell at row 3 \\(c\\), column 1 \\(a\\)$"),
    list(m = with_cell(read.csv(file, row.names = 1), 0.5, 4, 5),
         error = "row 4 \\(Trifolium repens\\), column 5 \\(Achillea millefolium\\) holds 0.5$"),
    list(m = as.matrix(read.csv(file)),
         error = paste0("not a character matrix: row 1, column 1 \\(X\\) holds \"Festuca rubra\" ",
                        "\\(species names belong in the row names")),
    list(m = with_cell(matrix("0", 3, 3, dimnames = dimnames(named)), "x"),
         error = "not a character matrix: row 2 \\(b\\), column 3 \\(c\\) holds \"x\"$"),
    list(m = matrix(c("0", "1", "0", "0"), 2), error = "numbers written as text; convert them with storage.mode\\(m\\)"),
    list(m = words, error = "must be numeric or logical; not: b \\(species names belong in the row names"),
    list(m = read.csv(file, header = FALSE), error = "must be numeric or logical; not: V1, V2"),
    list(m = matrix(1, 3, 3), error = paste0("'m' has 3 ones on the diagonal, which count in the fill fraction: ",
                                            "with them it is 1.5, above 1, and no probability can be computed")),
    list(m = with_cell(hierarchy(3) + t(hierarchy(3)), 1, 1, 1), error = "with them it is 1.167, above 1")
  )
  for (case in cases) {
    expect_error(suppressMessages(transitive_paths(case$m, iterations = 2, generator = "classic", seed = -1)), case$error)
  }
})

test_that("ones on the diagonal with a fill of at most 1 give one warning and count in the fill", {
  cases <- list(
    list(diagonal = 1, fill = 4 / 6,
         warning = "'m' has 1 one on the diagonal; they count in the fill fraction, which is 0.6667 with them and 0.5 without"),
    list(diagonal = 1:3, fill = 1, warning = "'m' has 3 ones on the diagonal; .* which is 1 with them and 0.5 without")
  )
  for (case in cases) {
    m <- hierarchy(3)
    diag(m)[case$diagonal] <- 1
    warnings <- character(0)
    r <- withCallingHandlers(transitive_paths(m, iterations = 5, generator = "classic", seed = -1, threads = 1), warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    })
    expect_length(warnings, 1)
    expect_match(warnings, case$warning)
    expect_identical(r$fill, case$fill)
    expect_identical(r$summary$m, c(3L, 1L))
  }
  expect_silent(transitive_paths(hierarchy(3), iterations = 5, generator = "classic", seed = -1, threads = 1))
})
