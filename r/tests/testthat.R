library(testthat)
library(hierarchies)

test_check("hierarchies")
