# Ctrl-C during a long run: a second R process starts a run that would take
# many minutes, receives SIGINT, and must raise R's interrupt condition at
# once, leave no thread computing, and go on to a run that gives the right
# numbers.

# Starts `lines` of R in a new Rscript with this session's library paths.
# Returns the files where it announces its process id and writes its report.
start_r <- function(lines) {
  files <- list(ready = tempfile("ready"), report = tempfile("report"), script = tempfile("run", fileext = ".R"))
  writeLines(c(sprintf(".libPaths(%s)", paste(deparse(.libPaths()), collapse = "")),
               sprintf("ready <- %s", deparse(files$ready)),
               sprintf("report <- %s", deparse(files$report)),
               lines), files$script)
  system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", shQuote(files$script)), wait = FALSE,
          stdout = FALSE, stderr = FALSE)
  files
}

wait_for <- function(file, seconds) {
  deadline <- Sys.time() + seconds
  while (!file.exists(file) && Sys.time() < deadline) Sys.sleep(0.05)
  file.exists(file)
}

# One case per analysis; between them both ways the engine runs: on the
# calling thread, and with workers while the calling thread watches.
interrupted_runs <- list(
  list(threads = 1, run = "transitive_paths(hierarchy, iterations = .Machine$integer.max, threads = 1)"),
  list(threads = 3, run = "loop_distribution(10, iterations = .Machine$integer.max, cell_theta = 0.5, threads = 3)")
)

for (case in interrupted_runs) {
  test_that(sprintf("an interrupt stops %s and the session goes on", case$run), {
    skip_on_os("windows")
    files <- start_r(c(
      "library(hierarchies)",
      "hierarchy <- matrix(0, 10, 10); hierarchy[upper.tri(hierarchy)] <- 1",
      "writeLines(as.character(Sys.getpid()), ready)",
      sprintf("outcome <- tryCatch({%s; 'finished'}, interrupt = function(e) 'interrupted')", case$run),
      "interrupted_at <- as.numeric(Sys.time())",
      # CPU time of the whole process, every thread's, over a second of rest.
      "cpu <- function() sum(proc.time()[c('user.self', 'sys.self')])",
      "before <- cpu(); Sys.sleep(1); busy <- cpu() - before",
      "after <- transitive_paths(matrix(c(0, 0, 1, 0), 2), iterations = 6, generator = 'classic', seed = -1)$summary$p_at_least_m",
      "writeLines(c(outcome, format(interrupted_at, digits = 17), busy, format(after, digits = 17)),",
      "           paste0(report, '.part'))",
      "file.rename(paste0(report, '.part'), report)"
    ))
    expect_true(wait_for(files$ready, 60))
    # Well inside the run by now: the arguments are checked in microseconds.
    Sys.sleep(1)
    pid <- as.integer(readLines(files$ready))
    # A run that failed to stop must not outlive the test.
    on.exit(if (!file.exists(files$report)) tools::pskill(pid, tools::SIGKILL), add = TRUE)
    signalled_at <- as.numeric(Sys.time())
    tools::pskill(pid, tools::SIGINT)
    expect_true(wait_for(files$report, 60))
    report <- readLines(files$report)
    expect_identical(report[1], "interrupted")
    # The run would take many minutes; it stops within moments of the signal.
    expect_lt(as.numeric(report[2]) - signalled_at, 5)
    # No worker left computing while the session rests.
    expect_lt(as.numeric(report[3]), 0.5)
    expect_identical(as.numeric(report[4]), 5 / 6)
  })
}
