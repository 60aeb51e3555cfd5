# read_groups(): a folder of files, each read as the form it is in by the
# readers of the batch commands, with their messages; a list the analyses
# take one by one, or one long table.

sites <- function() {
  folder <- system.file("extdata", "sites", package = "hierarchies")
  if (folder == "") stop("the folder sites was not staged with the package (see stage.sh)")
  folder
}

test_that("a folder of mixed files reads as one group per file, each in its form", {
  expect_warning(groups <- read_groups(sites(), keep_going = TRUE),
                 "site4.csv:3:13: expected 3 cells as in line 2, found 2; left out")
  expect_s3_class(groups, "observed_groups")
  expect_identical(names(groups), c("greenhouse_wins", "pasture", "plot_codes", "plot_contests"))
  expect_identical(unname(vapply(groups, `[[`, character(1), "form")), c("counts", "matrix", "matrix", "edges"))
  expect_identical(rownames(groups$plot_codes$matrix), c("101", "102", "103", "104"))
  expect_length(rownames(groups$pasture$matrix), 20)
  expect_identical(rownames(groups$pasture$matrix)[1:2], c("Lolium perenne", "Dactylis glomerata"))
  # Each group is what the matching R reading gives.
  counts <- read.csv(file.path(sites(), "greenhouse_wins.csv"), row.names = 1)
  expect_identical(groups$greenhouse_wins$matrix, dominance_matrix(counts))
  expect_identical(unname(groups$greenhouse_wins$wins), unname(as.matrix(counts)) + 0)
  contests <- read.csv(file.path(sites(), "plot_contests.csv"))
  expect_identical(groups$plot_contests$matrix, dominance_matrix(contests, input = "edges"))
  expect_identical(groups$plot_contests$rule, "majority")
  expect_null(groups$pasture$rule)
  # The analyses take a group as it is, and its result carries the group's name.
  r <- transitive_paths(groups$greenhouse_wins, iterations = 50, seed = 3, threads = 1)
  expect_identical(r$group, "greenhouse_wins")
  expect_identical(r$input, "counts")
  expect_identical(r$summary, transitive_paths(counts, input = "counts", iterations = 50, seed = 3, threads = 1)$summary)
  expect_identical(dominance_matrix(groups$pasture), groups$pasture$matrix)
  expect_error(transitive_paths(groups$pasture, input = "counts"), "whose matrix is made already")
  any <- suppressWarnings(read_groups(sites(), rule = "any", keep_going = TRUE))
  expect_identical(any$plot_contests$matrix[["Poa", "Holcus"]], 1L)
  expect_identical(groups$plot_contests$matrix[["Poa", "Holcus"]], 0L)
})

test_that("the long table keeps every pair and reads back into the same matrices", {
  table <- suppressWarnings(read_groups(sites(), as = "table", keep_going = TRUE))
  expect_named(table, c("group", "form", "winner", "loser", "count"))
  expect_identical(as.vector(table(table$group)[c("greenhouse_wins", "pasture", "plot_codes", "plot_contests")]),
                   c(20L, 380L, 12L, 12L))
  groups <- suppressWarnings(read_groups(sites(), keep_going = TRUE))
  for (name in c("greenhouse_wins", "plot_contests")) {
    rows <- table[table$group == name, ]
    expect_identical(dominance_matrix(rows, input = "edges", ids = unique(rows$winner)), groups[[name]]$matrix)
  }
})

test_that("files that do not read stop the call, or are left out with keep_going", {
  folder <- tempfile("groups")
  dir.create(folder)
  on.exit(unlink(folder, recursive = TRUE))
  writeLines(c("a,b", "0,1", "0,0"), file.path(folder, "one.csv"))
  writeLines(c("0 1", "0"), file.path(folder, "two.txt"))
  writeLines("not data", file.path(folder, "notes.md"))
  dir.create(file.path(folder, "other"))
  writeLines(c("0,1", "0,0"), file.path(folder, "other", "one.csv"))
  cases <- list(
    list(path = folder, error = "two.txt:2:2: expected 2 cells as in line 1, found 1\n\\(keep_going = TRUE"),
    list(path = file.path(folder, "none.csv"), error = "none.csv: no such file or folder"),
    list(path = c(file.path(folder, "one.csv"), file.path(folder, "other")),
         error = "two files would be one group, \"one\": .*one.csv and .*one.csv; name the files apart"),
    list(path = file.path(folder, "other", "x"), error = "no such file or folder"),
    list(path = 3, error = "'path' must name files or folders"),
    list(path = tempdir(), pattern = "\\.nothing$", error = "holds no file matching")
  )
  for (case in cases) {
    expect_error(do.call(read_groups, case[setdiff(names(case), "error")]), case$error)
  }
  expect_warning(groups <- read_groups(folder, keep_going = TRUE), "two.txt:2:2: .*; left out")
  expect_identical(names(groups), "one")
  expect_error(suppressWarnings(read_groups(file.path(folder, "two.txt"), keep_going = TRUE)),
               "no file of 'path' reads as observations")
  expect_error(read_groups(file.path(sites(), "greenhouse_wins.csv"), input = "matrix"),
               paste0("greenhouse_wins.csv:2:10: expected a cell 0 or 1, found \"6\" \\(row \"Lolium\", column ",
                      "\"Dactylis\"\\).*; it reads as win counts with input = \"counts\""))
  expect_error(read_groups(folder, keep_going = NA), "'keep_going' must be TRUE or FALSE")
  expect_output(print(groups), "1 group of observations")
})
