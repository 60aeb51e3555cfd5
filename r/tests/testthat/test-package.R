# What the package tells about itself: its citation, its licence, its news
# and its vignette.

test_that("citation() cites the package itself, its title, version and year, without a warning", {
  expect_warning(cited <- citation("hierarchies"), NA)
  expect_length(cited, 1)
  meta <- utils::packageDescription("hierarchies")
  text <- gsub("\\s+", " ", format(cited, style = "text"))
  expect_match(text, "hierarchies: Strongly Transitive Paths and Loops in Competition Matrices", fixed = TRUE)
  expect_match(text, paste("R package version", meta$Version), fixed = TRUE)
  expect_match(text, paste0("(", substr(meta$Date, 1, 4), ")"), fixed = TRUE)
  expect_false(grepl("????", text, fixed = TRUE))
})

test_that("the licence is MIT, with the two-line file R expects", {
  meta <- utils::packageDescription("hierarchies")
  expect_identical(meta$License, "MIT + file LICENSE")
  licence <- readLines(system.file("LICENSE", package = "hierarchies"))
  expect_identical(licence, c("YEAR: 2027", "COPYRIGHT HOLDER: Seed d3325d6b maintainers"))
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
