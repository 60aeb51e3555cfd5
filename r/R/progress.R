# A progress bar for a long run in an interactive session. The compiled run
# calls the reporter with the iterations done, on the calling thread, once it
# has lasted a couple of seconds; a short run shows nothing. cli's bar when
# cli is installed, else a line of text. The time left is the measured rate
# of the whole run so far (the bar opens only after the first seconds, which
# a rate from the bar's own start would leave out); the line is cleared when
# the run ends, however it ends (an interrupt included).

# Seconds of a run before the bar appears.
progress_delay <- 2

# options(hierarchies.progress = TRUE or FALSE) decides; by default a bar
# only in an interactive session.
progress_wanted <- function() {
  option <- getOption("hierarchies.progress")
  if (is.null(option)) interactive() else isTRUE(option)
}

# Seconds left at the rate measured so far; NA before anything is done.
seconds_left <- function(done, total, elapsed) {
  if (done <= 0 || elapsed <= 0) return(NA_real_)
  (total - done) * elapsed / done
}

# "12s", "3m 05s", "1h 02m"; "?" when not known yet.
duration_text <- function(seconds) {
  if (is.na(seconds)) return("?")
  seconds <- ceiling(seconds)
  if (seconds < 60) return(paste0(seconds, "s"))
  if (seconds < 3600) return(sprintf("%dm %02ds", seconds %/% 60, seconds %% 60))
  sprintf("%dh %02dm", seconds %/% 3600, (seconds %% 3600) %/% 60)
}

# The line of the text bar: "random matrices  44% | ETA: 3s".
progress_text <- function(what, done, total, elapsed) {
  sprintf("%s %3d%% | ETA: %s", what, as.integer(floor(100 * done / total)),
          duration_text(seconds_left(done, total, elapsed)))
}

# A bar over `iterations`, opened at the first report: list(report, finish),
# or NULL when no bar is wanted. `started` is when the run began. A report
# with `branches` is of the count of a large observed matrix, which comes
# first: its own bar, over its branches, until the iterations report, whose
# time left is measured from then on.
progress_bar <- function(iterations, what, started = Sys.time(), use_cli = requireNamespace("cli", quietly = TRUE),
                         output = stderr()) {
  if (!progress_wanted()) return(NULL)
  home <- environment()
  bar <- NULL
  eta <- "?"
  label <- what
  width <- 0L
  counting <- FALSE
  phase_started <- started
  elapsed <- function() as.double(difftime(Sys.time(), phase_started, units = "secs"))
  report <- function(done, branches = NULL) {
    if (!is.null(bar) && counting != !is.null(branches)) {
      finish()
      phase_started <<- Sys.time()
    }
    counting <<- !is.null(branches)
    total <- if (counting) branches else iterations
    label <<- if (counting) "counting the observed paths" else what
    if (use_cli) {
      # The run has waited already: the bar shows at once.
      old <- options(cli.progress_show_after = 0)
      on.exit(options(old))
      eta <<- duration_text(seconds_left(done, total, elapsed()))
      if (is.null(bar)) {
        bar <<- cli::cli_progress_bar(label, total = total, clear = TRUE, .auto_close = FALSE, .envir = home,
                                      format = "{label} {cli::pb_bar} {cli::pb_percent} | ETA: {eta}")
      }
      cli::cli_progress_update(set = done, id = bar, .envir = home)
    } else {
      line <- progress_text(label, done, total, elapsed())
      cat("\r", formatC(line, width = -width), file = output, sep = "")
      width <<- max(width, nchar(line))
      bar <<- TRUE
    }
    invisible(NULL)
  }
  finish <- function() {
    if (is.null(bar)) return(invisible(NULL))
    if (use_cli) {
      cli::cli_progress_done(id = bar, .envir = home, result = "clear")
    } else {
      cat("\r", strrep(" ", width), "\r", file = output, sep = "")
      width <<- 0L
    }
    bar <<- NULL
    invisible(NULL)
  }
  list(report = report, finish = finish)
}

# Runs `run(report)` with a bar's reporter, or NULL when none is wanted, and
# clears the bar however the run ends.
with_progress <- function(iterations, what, run) {
  bar <- progress_bar(iterations, what)
  if (is.null(bar)) return(run(NULL))
  on.exit(bar$finish())
  run(bar$report)
}
