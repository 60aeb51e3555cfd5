# The worked examples of the kadris and veltor result files: the answers typed
# into the dialogue go into the R functions, and every number and path the
# result file prints must be what R computes, to the digits printed.

# The answers of a kadris session: the result file name, N, N rows of cells
# separated by blanks, the iteration count.
kadris_input <- function(answers) {
  n <- as.integer(answers[2])
  rows <- strsplit(trimws(answers[2 + seq_len(n)]), " ")
  list(m = matrix(as.numeric(unlist(rows)), n, n, byrow = TRUE), iterations = as.integer(answers[3 + n]))
}

for (case in c("kadris_two_species", "kadris_three_species")) {
  test_that(paste("the kadris worked example", case, "gives the numbers of its result file"), {
    worked <- worked_case(case)
    input <- kadris_input(worked$answers)
    r <- transitive_paths(input$m, iterations = input$iterations, generator = "classic", seed = -1)
    lines <- worked$result

    expect_identical(r$paths, lines_after(lines, "WITHIN THE MATRIX$", "^( +[0-9]+)+ *$"))

    theta <- table_after(lines, "^ L +THETA$", "^ +[0-9]+ +[0-9]*\\.[0-9]+$")
    expect_identical(r$summary$length, as.integer(theta[, 1]))
    expect_identical(as_printed(r$summary$path_theta, 18), as.numeric(theta[, 2]))

    final <- table_after(lines, "^ L +T +MEAN +M +P\\(=>M\\)$", "^( +[0-9.]+){5}$")
    expect_identical(r$summary$length, as.integer(final[, 1]))
    expect_identical(r$summary$count, as.numeric(final[, 2]))
    expect_identical(as_printed(r$summary$mean, 6), as.numeric(final[, 3]))
    expect_identical(r$summary$m, as.integer(final[, 4]))
    expect_identical(as_printed(r$summary$p_at_least_m, 17), as.numeric(final[, 5]))

    # The null distribution these rest on: its mean is MEAN, its upper tail
    # from M on is P(=>M), and each probability is the share of the matrices.
    for (l in r$summary$length) {
      bars <- r$null[r$null$length == l, ]
      expect_identical(sum(bars$matrices), input$iterations)
      expect_identical(bars$probability, bars$matrices / input$iterations)
      expect_equal(sum(bars$paths * bars$probability), r$summary$mean[l])
      expect_equal(sum(bars$probability[bars$paths >= r$summary$m[l]]), r$summary$p_at_least_m[l])
    }
  })
}

for (case in c("veltor_worked_two_species", "veltor_worked_three_species")) {
  test_that(paste("the veltor worked example", case, "gives the probabilities of its result file"), {
    worked <- worked_case(case)
    answers <- worked$answers
    d <- loop_distribution(as.integer(answers[1]), iterations = as.integer(answers[2]),
                           cell_theta = as.numeric(answers[3]), generator = "classic", seed = -1)
    lines <- worked$result
    headings <- grep("^ LOOP LENGTH: +[0-9]+$", lines)
    expect_identical(unique(d$distribution$length), as.integer(sub(".*: +", "", lines[headings])))
    for (h in seq_along(headings)) {
      rows <- table_after(lines[-seq_len(headings[h])], "NUMBER IN MATRIX +PROBABILITY$", "^ +[0-9]+ +[0-9]*\\.[0-9]+$")
      # Every number of loops up to the possible sets has its row in the file.
      expect_identical(as.integer(rows[, 1]), 0:d$distribution$count[d$distribution$length == h][1])
      expect_identical(as_printed(every_count(d, h), 18), as.numeric(rows[, 2]))
    }
  })
}
