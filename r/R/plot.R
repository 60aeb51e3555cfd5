# The plot methods of both analyses: one panel per length, the probability
# of each count in a random matrix as bars and, for transitive_paths, the
# observed M marked. The usual arguments of base graphics work; one length
# draws into the current figure as any plot does, several fill a grid of
# their own and leave the device's layout as it was.

# The lengths to draw: those asked for by `which`, else every length that
# says something (a panel where M = 0 and every random matrix held none
# shows nothing; such panels are left out unless asked for, or unless all
# are such).
panel_lengths <- function(lengths, degenerate, which, call) {
  if (is.null(which)) {
    kept <- lengths[!degenerate]
    return(if (length(kept)) kept else lengths)
  }
  if (!is.numeric(which) || length(which) == 0L || anyNA(which) || !all(which %in% lengths)) {
    stop_input(call, "'which' must name lengths from ", min(lengths), " to ", max(lengths))
  }
  unique(as.integer(which))
}

# Whole-number ticks over the counts.
count_ticks <- function(xlim) {
  ticks <- pretty(xlim)
  ticks[ticks == round(ticks) & ticks >= 0]
}

# One panel: the bars of `counts` and their `probability`; with `observed`,
# a line at that count and its label above the bars.
draw_panel <- function(counts, probability, observed, label, main, sub, xlab, ylab, col, border, col.observed,
                       las, cex.axis, ...) {
  xlim <- range(c(counts, observed, 0)) + c(-0.6, 0.6)
  top <- max(c(probability, 0.01))
  plot(NA, xlim = xlim, ylim = c(0, top * if (is.null(observed)) 1.05 else 1.3), xaxt = "n", main = main,
       sub = sub, xlab = xlab, ylab = ylab, las = las, cex.axis = cex.axis, ...)
  axis(1, at = count_ticks(xlim), las = las, cex.axis = cex.axis)
  if (length(counts)) rect(counts - 0.4, 0, counts + 0.4, probability, col = col, border = border)
  if (!is.null(observed)) {
    abline(v = observed, col = col.observed, lwd = 2)
    at <- label_place(observed, label, par("usr"), 0.8)
    text(at$x, top * 1.17, label, adj = c(at$adj, 0.5), col = col.observed, cex = at$cex)
  }
}

# Where the label of M goes inside the panel whose user coordinates are
# `usr`: beside the line on the side with room (left-aligned to its right,
# or right-aligned to its left), else against the panel's edge; shrunk when
# the panel is narrower than the label. Widths are the current device's.
label_place <- function(observed, label, usr, cex) {
  gap <- 0.02 * (usr[2] - usr[1])
  room <- (usr[2] - usr[1]) - 2 * gap
  width <- strwidth(label, cex = cex)
  if (width > room) {
    cex <- cex * room / width
    width <- room
  }
  right <- usr[2] - gap - observed
  left <- observed - usr[1] - gap
  if (right >= width + gap) return(list(x = observed + gap, adj = 0, cex = cex))
  if (left >= width + gap) return(list(x = observed - gap, adj = 1, cex = cex))
  if (right >= left) list(x = usr[2] - gap, adj = 1, cex = cex) else list(x = usr[1] + gap, adj = 0, cex = cex)
}

# Whole numbers in increasing order as runs: "1, 3 to 7, 9".
runs_text <- function(x) {
  starts <- c(TRUE, diff(x) != 1)
  first <- x[starts]
  last <- x[c(starts[-1], TRUE)]
  paste(ifelse(first == last, first, paste(first, "to", last)), collapse = ", ")
}

# The panels of `lengths`: `bars(l)` gives a length's counts and
# probabilities, `mark(l)` its observed count and label (or NULL);
# `left_out` the lengths not drawn and why. One panel takes `main` and `sub`
# as its own; several get "L = l" each, under `main` as the figure's title,
# with `sub` and the note of the lengths left out below.
draw_panels <- function(lengths, left_out, bars, mark, main, sub, xlab, ylab, col, border, col.observed, las,
                        cex.axis, cex.main = par("cex.main"), cex.sub = par("cex.sub"), ...) {
  panel <- function(l, main, sub) {
    b <- bars(l)
    observed <- mark(l)
    draw_panel(b$count, b$probability, observed$count, observed$label, main, sub, xlab, ylab, col, border,
               col.observed, las, cex.axis, cex.main = cex.main, cex.sub = cex.sub, ...)
  }
  if (length(lengths) == 1L) {
    panel(lengths, if (is.null(main)) paste("L =", lengths) else main, sub)
    return(invisible(lengths))
  }
  note <- if (length(left_out$lengths)) {
    paste0("left out: L = ", runs_text(left_out$lengths), " (", left_out$why, ")")
  }
  below <- length(c(sub, note))
  old <- par(mfrow = n2mfrow(length(lengths)), mar = c(3.5, 3.5, 2, 0.5), mgp = c(2.2, 0.7, 0),
             oma = c(if (below) below + 0.5 else 0, 0, if (!is.null(main)) 2.5 else 0, 0))
  on.exit(par(old))
  for (l in lengths) panel(l, paste("L =", l), NULL)
  if (!is.null(main)) mtext(main, side = 3, outer = TRUE, line = 0.8, font = 2, cex = cex.main)
  if (!is.null(sub)) mtext(sub, side = 1, outer = TRUE, line = 0.2, cex = cex.sub)
  if (!is.null(note)) mtext(note, side = 1, outer = TRUE, line = below - 0.8, cex = 0.8)
  invisible(lengths)
}

# Whether each length's panel would show nothing: M = 0 (when observed) and
# no count but 0 in the random matrices.
degenerate_lengths <- function(lengths, table_lengths, counts, observed = NULL) {
  only_zero <- vapply(lengths, function(l) all(counts[table_lengths == l] == 0), logical(1))
  if (is.null(observed)) only_zero else only_zero & observed == 0
}

plot.transitive_paths <- function(x, which = NULL, main = NULL, sub = NULL, xlab = NULL, ylab = NULL,
                                  col = NULL, border = "grey30", col.observed = "red", las = par("las"),
                                  cex.axis = par("cex.axis"), type = c("null", "matrix"), ...) {
  type <- one_of(type, c("null", "matrix"), "type", sys.call())
  if (type == "matrix") {
    if (!is.null(which)) stop_input(sys.call(), "'which' chooses lengths of the null model: not for type = \"matrix\"")
    return(plot_sociomatrix(x, main = main, sub = sub, xlab = xlab, ylab = ylab, col = col, border = border,
                            cex.axis = cex.axis, ...))
  }
  if (is.null(xlab)) xlab <- "paths in a random matrix"
  if (is.null(ylab)) ylab <- "probability"
  if (is.null(col)) col <- "grey70"
  s <- x$summary
  degenerate <- degenerate_lengths(s$length, x$null$length, x$null$paths, s$m)
  lengths <- panel_lengths(s$length, degenerate, which, sys.call())
  left_out <- list(lengths = if (is.null(which)) setdiff(s$length, lengths),
                   why = "M = 0, and no path in any random matrix")
  labels <- sprintf("M = %s, p %s", number_texts(s$m), p_label(s$p_value))
  draw_panels(lengths, left_out,
              bars = function(l) {
                rows <- x$null[x$null$length == l, ]
                list(count = rows$paths, probability = rows$probability)
              },
              mark = function(l) list(count = s$m[s$length == l], label = labels[s$length == l]),
              main, sub, xlab, ylab, col, border, col.observed, las, cex.axis, ...)
  invisible(x)
}

plot.loop_distribution <- function(x, which = NULL, main = NULL, sub = NULL, xlab = "loops in a matrix",
                                   ylab = "probability", col = "grey70", border = "grey30", las = par("las"),
                                   cex.axis = par("cex.axis"), ...) {
  d <- x$distribution[x$distribution$matrices > 0, , drop = FALSE]
  every <- unique(x$distribution$length)
  lengths <- panel_lengths(every, degenerate_lengths(every, d$length, d$loops), which, sys.call())
  left_out <- list(lengths = if (is.null(which)) setdiff(every, lengths), why = "no loop in any random matrix")
  draw_panels(lengths, left_out,
              bars = function(l) {
                rows <- d[d$length == l, ]
                list(count = rows$loops, probability = rows$probability)
              },
              mark = function(l) NULL,
              main, sub, xlab, ylab, col, border, NULL, las, cex.axis, ...)
  invisible(x)
}

# "= 0.0004" beside M.
p_label <- function(p) paste("=", p_value_text(p, 3L))

# The observed matrix as a heat map, the individuals in the order of the
# hierarchy (their place on the longest path, then those off it): row i,
# column j dark where i dominates j. A strict hierarchy shows as every dark
# cell above the diagonal; a dark cell below it is a win against the order.
plot_sociomatrix <- function(x, main = NULL, sub = NULL, xlab = NULL, ylab = NULL, col = NULL, border = "grey30",
                             cex.axis = par("cex.axis"), ...) {
  order <- hierarchy_order(x$individuals)
  cells <- x$matrix[order, order, drop = FALSE]
  n <- nrow(cells)
  names <- rownames(cells)
  if (is.null(col)) col <- c("white", "grey20")
  if (length(col) < 2L) col <- c("white", col)
  if (is.null(main)) main <- "dominance matrix, ordered by the longest path"
  if (is.null(xlab)) xlab <- "dominated"
  if (is.null(ylab)) ylab <- "dominant"
  # Room for the names in the margins, as wide as the longest of them.
  size <- cex.axis * min(1, 30 / n)
  margin <- min(12, 1.5 + max(nchar(names)) * size * 0.55)
  old <- par(mar = c(margin, margin, 4, 1) + 0.1, mgp = c(margin - 1, 0.5, 0))
  on.exit(par(old))
  graphics::image(seq_len(n), seq_len(n), t(cells)[, n:1, drop = FALSE], col = col, breaks = c(-0.5, 0.5, 1.5),
                  axes = FALSE, sub = sub, xlab = xlab, ylab = ylab, asp = 1, ...)
  # The title shrunk to the figure's width, so that it is never cut.
  size_main <- par("cex.main")
  wide <- graphics::strwidth(main, units = "inches", cex = size_main, font = 2)
  if (wide > 0.95 * par("fin")[1]) size_main <- size_main * 0.95 * par("fin")[1] / wide
  graphics::title(main = main, cex.main = size_main)
  if (n > 1L && n <= 60) {
    lines <- seq(1.5, n - 0.5)
    graphics::segments(lines, 0.5, lines, n + 0.5, col = "grey85", lwd = 0.5)
    graphics::segments(0.5, lines, n + 0.5, lines, col = "grey85", lwd = 0.5)
  }
  rect(0.5, 0.5, n + 0.5, n + 0.5, border = border)
  axis(1, at = seq_len(n), labels = names, las = 2, cex.axis = size, tick = FALSE)
  axis(2, at = n:1, labels = names, las = 2, cex.axis = size, tick = FALSE)
  invisible(x)
}
