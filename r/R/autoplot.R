# autoplot() methods for ggplot2 (registered when ggplot2 is installed): the
# same panels as plot(), as one ggplot faceted by length, so that themes,
# scales and labs() apply as to any other. The colours are arguments of
# their own; any other argument is refused, not dropped.

# Stops for arguments that autoplot() does not take, naming them.
refuse_other_arguments <- function(call, ...) {
  dots <- match.call(expand.dots = FALSE)$...
  if (length(dots) == 0L) return(invisible())
  shown <- if (is.null(names(dots))) rep("", length(dots)) else names(dots)
  shown[shown == ""] <- "(unnamed)"
  stop_input(call, "autoplot() does not take ", paste(shown, collapse = ", "),
             "; it takes which, fill, colour and observed_colour, and any other change goes on with ggplot2's ",
             "layers, scales, labs() and themes")
}

# Breaks of a count axis: whole numbers only, at most about five.
whole_breaks <- function(limits) {
  limits <- limits[is.finite(limits)]
  if (!length(limits)) return(numeric(0))
  breaks <- pretty(limits, n = 5)
  breaks <- breaks[breaks == round(breaks) & breaks >= 0 & breaks >= min(limits) & breaks <= max(limits)]
  if (!length(breaks)) breaks <- unique(round(mean(limits)))
  breaks
}

autoplot.transitive_paths <- function(object, which = NULL, fill = "grey70", colour = "grey30",
                                      observed_colour = "red", ...) {
  refuse_other_arguments(sys.call(), ...)
  .data <- ggplot2::.data
  s <- object$summary
  degenerate <- degenerate_lengths(s$length, object$null$length, object$null$paths, s$m)
  lengths <- panel_lengths(s$length, degenerate, which, sys.call())
  bars <- object$null[object$null$length %in% lengths, ]
  marks <- s[s$length %in% lengths, ]
  marks$label <- sprintf("M = %s\np %s", number_texts(marks$m), p_label(marks$p_value))
  # The label sits in the top corner away from M's line, inside the panel
  # however narrow it is drawn.
  middle <- vapply(marks$length, function(l) {
    counts <- c(bars$paths[bars$length == l], marks$m[marks$length == l], 0)
    mean(range(counts))
  }, numeric(1))
  marks$right <- marks$m <= middle
  marks$x <- ifelse(marks$right, Inf, -Inf)
  marks$hjust <- ifelse(marks$right, 1, 0)
  ggplot2::ggplot(bars, ggplot2::aes(x = .data$paths, y = .data$probability)) +
    ggplot2::geom_col(width = 0.8, fill = fill, colour = colour) +
    ggplot2::geom_vline(data = marks, ggplot2::aes(xintercept = .data$m), colour = observed_colour, linewidth = 0.8) +
    ggplot2::geom_label(data = marks, ggplot2::aes(x = .data$x, y = Inf, label = .data$label, hjust = .data$hjust),
                        vjust = 1, size = 2.8, colour = observed_colour, label.size = 0, lineheight = 0.9,
                        label.padding = ggplot2::unit(0.15, "lines")) +
    ggplot2::scale_x_continuous(breaks = whole_breaks, expand = ggplot2::expansion(mult = 0.08, add = 0.6)) +
    ggplot2::scale_y_continuous(expand = ggplot2::expansion(mult = c(0, 0.45))) +
    ggplot2::facet_wrap(ggplot2::vars(.data$length), scales = "free", labeller = ggplot2::label_both) +
    ggplot2::labs(x = "paths in a random matrix", y = "probability")
}

autoplot.loop_distribution <- function(object, which = NULL, fill = "grey70", colour = "grey30", ...) {
  refuse_other_arguments(sys.call(), ...)
  .data <- ggplot2::.data
  d <- object$distribution[object$distribution$matrices > 0, , drop = FALSE]
  every <- unique(object$distribution$length)
  lengths <- panel_lengths(every, degenerate_lengths(every, d$length, d$loops), which, sys.call())
  ggplot2::ggplot(d[d$length %in% lengths, ], ggplot2::aes(x = .data$loops, y = .data$probability)) +
    ggplot2::geom_col(width = 0.8, fill = fill, colour = colour) +
    ggplot2::scale_x_continuous(breaks = whole_breaks, expand = ggplot2::expansion(mult = 0.05, add = 0.6)) +
    ggplot2::facet_wrap(ggplot2::vars(.data$length), scales = "free", labeller = ggplot2::label_both) +
    ggplot2::labs(x = "loops in a matrix", y = "probability")
}
