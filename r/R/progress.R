# A progress bar for a long run in an interactive session. The compiled run
# calls the reporter with the iterations done, on the calling thread, once it
# has lasted a couple of seconds; a short run shows nothing. cli's bar when
# cli is installed, else utils' text bar.

# Seconds of a run before the bar appears.
progress_delay <- 2

# options(hierarchies.progress = TRUE or FALSE) decides; by default a bar
# only in an interactive session.
progress_wanted <- function() {
  option <- getOption("hierarchies.progress")
  if (is.null(option)) interactive() else isTRUE(option)
}

# A bar over `iterations`, opened at the first report: list(report, finish),
# or NULL when no bar is wanted. A report with `branches` is of the count of
# a large observed matrix, which comes first: its own bar, over its
# branches, until the iterations report.
progress_bar <- function(iterations, what) {
  if (!progress_wanted()) return(NULL)
  use_cli <- requireNamespace("cli", quietly = TRUE)
  home <- environment()
  bar <- NULL
  counting <- FALSE
  report <- function(done, branches = NULL) {
    if (!is.null(bar) && counting != !is.null(branches)) finish()
    counting <<- !is.null(branches)
    total <- if (counting) branches else iterations
    if (use_cli) {
      # The run has waited already: the bar shows at once.
      old <- options(cli.progress_show_after = 0)
      on.exit(options(old))
      if (is.null(bar)) {
        name <- if (counting) "counting the observed paths" else what
        bar <<- cli::cli_progress_bar(name, total = total, .auto_close = FALSE, .envir = home)
      }
      cli::cli_progress_update(set = done, id = bar, .envir = home)
    } else {
      if (is.null(bar)) bar <<- utils::txtProgressBar(max = total, style = 3)
      utils::setTxtProgressBar(bar, done)
    }
    invisible(NULL)
  }
  finish <- function() {
    if (is.null(bar)) return(invisible(NULL))
    if (use_cli) cli::cli_progress_done(id = bar, .envir = home) else close(bar)
    bar <<- NULL
    invisible(NULL)
  }
  list(report = report, finish = finish)
}

# Runs `run(report)` with a bar's reporter, or NULL when none is wanted, and
# closes the bar however the run ends.
with_progress <- function(iterations, what, run) {
  bar <- progress_bar(iterations, what)
  if (is.null(bar)) return(run(NULL))
  on.exit(bar$finish())
  run(bar$report)
}
