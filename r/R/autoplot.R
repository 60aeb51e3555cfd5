# autoplot() methods for ggplot2 (registered when ggplot2 is installed): the
# same panels as plot(), as one ggplot faceted by length, so that themes,
# scales and labs() apply as to any other.

autoplot.transitive_paths <- function(object, which = NULL, ...) {
  .data <- ggplot2::.data
  s <- object$summary
  degenerate <- degenerate_lengths(s$length, object$null$length, object$null$paths, s$m)
  lengths <- panel_lengths(s$length, degenerate, which, sys.call())
  bars <- object$null[object$null$length %in% lengths, ]
  marks <- s[s$length %in% lengths, ]
  marks$label <- sprintf("M = %s, p %s", number_texts(marks$m),
                         p_label(marks$p_value))
  ggplot2::ggplot(bars, ggplot2::aes(x = .data$paths, y = .data$probability)) +
    ggplot2::geom_col(width = 0.8, fill = "grey70", colour = "grey30") +
    ggplot2::geom_vline(data = marks, ggplot2::aes(xintercept = .data$m), colour = "red", linewidth = 0.8) +
    ggplot2::geom_label(data = marks, ggplot2::aes(x = .data$m, y = Inf, label = .data$label), vjust = 1.2,
                        size = 3, colour = "red", label.size = 0) +
    ggplot2::facet_wrap(ggplot2::vars(.data$length), scales = "free", labeller = ggplot2::label_both) +
    ggplot2::labs(x = "paths in a random matrix", y = "probability")
}

autoplot.loop_distribution <- function(object, which = NULL, ...) {
  .data <- ggplot2::.data
  d <- object$distribution[object$distribution$matrices > 0, , drop = FALSE]
  every <- unique(object$distribution$length)
  lengths <- panel_lengths(every, degenerate_lengths(every, d$length, d$loops), which, sys.call())
  ggplot2::ggplot(d[d$length %in% lengths, ], ggplot2::aes(x = .data$loops, y = .data$probability)) +
    ggplot2::geom_col(width = 0.8, fill = "grey70", colour = "grey30") +
    ggplot2::facet_wrap(ggplot2::vars(.data$length), scales = "free", labeller = ggplot2::label_both) +
    ggplot2::labs(x = "loops in a matrix", y = "probability")
}
