# What the package tells about itself: its citation, its news and its
# vignette.

test_that("citation() cites the package and the method, without a warning", {
  expect_warning(cited <- citation("hierarchies"), NA)
  expect_length(cited, 2)
  text <- gsub("\\s+", " ", format(cited, style = "text"))
  expect_match(text[1], "hierarchies: Strongly Transitive Paths and Loops in Competition Matrices")
  expect_match(text[1], "R package version [0-9.]+")
  expect_false(grepl("????", text[1], fixed = TRUE))
  expect_match(text[2], "Shipley B \\(1993\\)")
})

test_that("news() lists this version's changes", {
  skip_if_not_installed("commonmark")
  skip_if_not_installed("xml2")
  news <- news(package = "hierarchies")
  expect_true(as.character(packageVersion("hierarchies")) %in% news$Version)
})

test_that("the vignette is installed", {
  vignettes <- vignette(package = "hierarchies")$results
  skip_if(nrow(vignettes) == 0, "installed without its vignettes")
  expect_identical(unname(vignettes[, "Item"]), "hierarchies")
})
