# The graphics operations a plot records, for the tests of the plots.

# The graphics operations that `expr` records on a null device: each the
# name of its routine and its arguments.
drawn <- function(expr) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  grDevices::dev.control("enable")
  force(expr)
  lapply(grDevices::recordPlot()[[1]], function(entry) {
    call <- as.list(entry[[2]])
    list(name = call[[1]]$name, args = call[-1])
  })
}
operations <- function(calls, name) Filter(function(call) identical(call$name, name), calls)
panels <- function(calls) length(operations(calls, "C_plot_new"))
# Whether some operation `name` was given the value `value` among its arguments.
given <- function(calls, name, value) {
  any(vapply(operations(calls, name), function(call) any(vapply(call$args, identical, logical(1), value)),
             logical(1)))
}
