# Pieces shared by the print and plot methods of both analyses.

# A count of paths in full, never in scientific notation.
count_text <- function(count) format(count, scientific = FALSE, trim = TRUE)

threads_text <- function(threads) if (threads == 1L) "1 thread" else paste(threads, "threads")

# One small panel per length in a grid: the probability of each count as a
# bar, and, when given, the observed count marked with its label beside it,
# above the bars. Counts are whole numbers, and so are the axis ticks.
distribution_panels <- function(panels, lengths, observed, labels, title, xlab, ...) {
  old <- par(mfrow = n2mfrow(length(panels)), mar = c(3.5, 3.5, 2, 0.5), mgp = c(2.2, 0.7, 0))
  on.exit(par(old))
  for (i in seq_along(panels)) {
    bars <- panels[[i]]
    xlim <- range(c(bars$count, if (!is.null(observed)) observed[[i]])) + c(-0.6, 0.6)
    top <- max(c(bars$probability, 0.01))
    plot(NA, xlim = xlim, ylim = c(0, top * if (is.null(observed)) 1.05 else 1.3), xaxt = "n", xlab = xlab,
         ylab = "probability", main = sprintf(title, lengths[[i]]), ...)
    ticks <- pretty(xlim)
    axis(1, at = ticks[ticks == round(ticks)])
    if (length(bars$count)) {
      rect(bars$count - 0.4, 0, bars$count + 0.4, bars$probability, col = "grey70", border = "grey30")
    }
    if (!is.null(observed)) {
      abline(v = observed[[i]], col = "red", lwd = 2)
      right <- observed[[i]] <= mean(xlim)
      text(observed[[i]], top * 1.17, labels[[i]], pos = if (right) 4 else 2, col = "red", cex = 0.8)
    }
  }
}
